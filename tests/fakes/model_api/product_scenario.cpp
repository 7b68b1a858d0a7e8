/*
 * Answers one request of the whole-product scenario, keeping no state between requests.
 * productAnswer() looks for markers in the prompt, productRunOf() tells the kind of run from the
 * prompt's fixed sentences, and a helper makes that run's next turn. Which turn it is comes from
 * the tool results the conversation already carries, so a run moves forward only as the CLI sends
 * each result back. A turn with a tool call keeps the run going; a plain text message ends it.
 */
#include "product_scenario.h"

#include <algorithm>
#include <array>
#include <vector>

#include "model_messages.h"
#include "product_change.h"
#include "product_files.h"

namespace lumra::fakes {
namespace {

using nlohmann::json;

// A kind of run and the sentences that give it away; either one, anywhere in the prompt, is
// enough.
struct Recognition {
    ProductRun run;
    std::array<std::string_view, 2> sentences;  // English, Turkish
};

// Checked in this order; the build and review prompts embed the
// specification, which the scenario writes without any of these sentences.
constexpr std::array<Recognition, 6> kRecognitions{{
    {ProductRun::Review,
     {"Critically REVIEW the project in this directory", "Bu klasördeki projeyi eleştirel gözle İNCELE"}},
    {ProductRun::TestRepair,
     {"The TESTS (npm test) of the project in this directory failed",
      "Bu klasördeki projenin TESTLERİ (npm test) başarısız oldu"}},
    {ProductRun::Change, {kChangeSentences[0].opening, kChangeSentences[1].opening}},
    {ProductRun::Build, {"Build a WORKING prototype", "Aşağıdaki spec'e göre ÇALIŞAN bir prototip kur"}},
    {ProductRun::Build, {"A PARTIAL prototype exists in this directory", "Bu klasörde YARIM bir prototip var"}},
    {ProductRun::Specification, {"HONESTY GATE (feasibility)", "DÜRÜSTLÜK KAPISI (yapılabilirlik)"}},
}};

// What the agent says as it writes each file; the step markers follow the
// three-step plan of the specification.
struct BuildTurn {
    // Matched exactly against ProductFile::path.
    std::string_view path;
    std::string_view note;
};

// Looked up by path, so the order here is free, but every path productFiles() returns needs an
// entry because buildTurn() uses the match directly.
constexpr std::array<BuildTurn, 7> kBuildTurns{{
    {"package.json", "[LUMRA-STEP 1]\nSayfanın iskeletini kuruyorum."},
    {"src/index.js", "Sayfanın içeriğini yazıyorum."},
    {"build.js", "Derleme betiğini ekliyorum."},
    {"test.js", "[LUMRA-STEP 2]\nSayfanın testini yazıyorum."},
    {kInitMigrationPath, "Notlar için veritabanı şemasını yazıyorum."},
    {"LUMRA-SPEC.md", "[LUMRA-STEP 3]\nÜrün notlarını güncelliyorum."},
    {"LUMRA-CHANGELOG.md", "Değişiklik günlüğünü başlatıyorum."},
}};

// One Write per turn, in the order of the product's files.
json buildTurn(const json& request, std::string_view marker, TestOutcome tests) {
    const auto files = productFiles(marker, tests);
    // Each Write adds one tool result, so the count is the index of the next file: 0 gives
    // package.json, 3 gives test.js.
    const auto turn = static_cast<std::size_t>(toolResultCount(request));
    // The plain product has six files and the backend one seven, so a count of 6 brings the
    // summary for the first but LUMRA-CHANGELOG.md for the second.
    if (turn >= files.size())
        return textMessage(request, hasBackend(marker)
                                        ? "Not defteri hazır: üyeler notlarını kaydediyor ve yalnızca kendi "
                                          "notlarını görüyor."
                                        : "Tanıtım sayfası hazır: ziyaretçiler ürünü ve karşılama mesajını tek "
                                          "sayfada görüyor.");
    const ProductFile& file = files[turn];
    // The turn number can't index kBuildTurns: without a backend, file 4 is LUMRA-SPEC.md, while
    // entry 4 there is the migration.
    const auto step = std::find_if(kBuildTurns.begin(), kBuildTurns.end(),
                                   [&](const BuildTurn& candidate) { return candidate.path == file.path; });
    return toolMessage(request, std::string(step->note), "Write",
                       {{"file_path", productPath(request, file.path)}, {"content", file.content}});
}

// Never answers with plain text, so the run lasts until something outside stops it. The same file
// is rewritten with new content each time: no results yet gives "turn 1", one gives "turn 2".
json endlessBuildTurn(const json& request) {
    const auto turn = std::to_string(toolResultCount(request) + 1);
    return toolMessage(request, "Hâlâ kuruyorum.", "Write",
                       {{"file_path", productPath(request, "progress.txt")}, {"content", "turn " + turn + "\n"}});
}

// Leaves two sleeping processes behind, a background job and one detached
// with setsid, each id in a file beside the product, then goes on like the
// endless build. (The CLI refuses a command that begins with a long sleep, so
// setsid comes first.)
json detachingBuildTurn(const json& request) {
    // Only the first turn starts the processes; its result is then in the conversation, so the
    // next turn writes "turn 2".
    if (toolResultCount(request) > 0) return endlessBuildTurn(request);
    const auto quoted = [&](std::string_view name) { return "'" + productPath(request, name) + "'"; };
    // With all three streams on /dev/null the sleeps don't hold the shell's output open, so the
    // command can return while they live on. $! must be read right after each &, as it names only
    // the latest background job. setsid moves the first sleep to a session of its own; the second
    // stays in the shell's session and merely ignores the hangup signal.
    const std::string command = "setsid sleep 1000 </dev/null >/dev/null 2>&1 & echo $! > " +
                                quoted("detached-sleep.pid") + "; nohup sleep 1000 </dev/null >/dev/null 2>&1 & echo $! > " +
                                quoted("background-sleep.pid");
    return toolMessage(request, "Geliştirme sunucusunu arka planda başlatıyorum.", "Bash",
                       {{"command", command}, {"description", "Start background helpers"}});
}

// Like a real agent, the repair reads the failing test before rewriting it,
// so the run shows a read as well as a write.
json testRepairTurn(const json& request) {
    const std::string path = productPath(request, "test.js");
    switch (toolResultCount(request)) {
    case 0: return toolMessage(request, "Başarısız testi inceliyorum.", "Read", {{"file_path", path}});
    case 1:
        return toolMessage(request, "Test, sayfada olmayan bir karşılama metni bekliyordu; düzeltiyorum.", "Write",
                           {{"file_path", path}, {"content", testScript(TestOutcome::Pass)}});
    default: return textMessage(request, "Testi sayfanın gerçek karşılama mesajına göre düzelttim.");
    }
}

json reviewAnswer(const json& request) {
    // Goes last in the text, after the prose, as one compact line of JSON.
    const json verdict = {{"verdict", "clean"}, {"summary", "Sayfada bir sorun bulunmadı."}, {"count", 0}};
    return textMessage(request,
                       "Projeyi inceledim: sayfa statik, kullanıcı girdisi almıyor ve kodda gizli anahtar yok.\n\n" +
                           verdict.dump());
}

}  // namespace

ProductRun productRunOf(std::string_view prompt) {
    // The first match wins, so a prompt holding both a review and a specification sentence counts
    // as a review.
    for (const auto& recognition : kRecognitions)
        for (const auto sentence : recognition.sentences)
            if (prompt.find(sentence) != std::string_view::npos) return recognition.run;
    return ProductRun::Other;
}

ModelReply productAnswer(const json& request, const std::string& prompt) {
    const auto carries = [&](std::string_view marker) { return prompt.find(marker) != std::string::npos; };
    const bool failingTest = carries(kFailingTestMarker);
    const bool hangingTest = carries(kHangingTestMarker);
    const bool slow = carries(kSlowBuildMarker);
    const bool detaching = carries(kDetachedBuildMarker);
    const bool heldSpec = carries(kHeldSpecMarker);
    const bool heldReview = carries(kHeldReviewMarker);
    const bool backend = carries(kBackendProductMarker);
    // Just one marker is passed on, the first in this order, even when the prompt carries several.
    // The specification puts it in its title, so later prompts that embed the specification lead
    // to the same choice again.
    const std::string_view marker = failingTest   ? kFailingTestMarker
                                    : hangingTest ? kHangingTestMarker
                                    : slow        ? kSlowBuildMarker
                                    : detaching   ? kDetachedBuildMarker
                                    : heldSpec    ? kHeldSpecMarker
                                    : heldReview  ? kHeldReviewMarker
                                    : backend     ? kBackendProductMarker
                                                  : kProductMarker;
    // Failing comes before hanging, as in the choice of marker, so the two agree.
    const TestOutcome tests = failingTest ? TestOutcome::Fail : hangingTest ? TestOutcome::Hang : TestOutcome::Pass;
    // Only the specification and review answers can be held, each by its own marker; the others go
    // out at once.
    const auto held = [](bool holding) { return holding ? kHeldAnswerTime : std::chrono::milliseconds{}; };
    switch (productRunOf(prompt)) {
    case ProductRun::Specification:
        return {200, textMessage(request, productSpecification(marker)), held(heldSpec)};
    case ProductRun::Build:
        // The endless builds never reach test.js, so the test outcome plays no part in them.
        if (slow) return {200, endlessBuildTurn(request)};
        if (detaching) return {200, detachingBuildTurn(request)};
        return {200, buildTurn(request, marker, tests)};
    case ProductRun::TestRepair: return {200, testRepairTurn(request)};
    case ProductRun::Review: return {200, reviewAnswer(request), held(heldReview)};
    case ProductRun::Change: return {200, changeTurn(request, prompt, marker)};
    case ProductRun::Other: break;
    }
    return {200, textMessage(request, "FAKE_OK")};
}

}  // namespace lumra::fakes
