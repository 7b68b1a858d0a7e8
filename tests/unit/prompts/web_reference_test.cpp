// The web reference against a stand-in of the host's process commands whose
// runs of `claude` answer canned JSON: no agent and no network.

#include "app/prompts/web_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <nlohmann/json.hpp>

#include "app/prompts/build_prompt.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using namespace app;

// dump() without an indent writes the record on one line and escapes line breaks inside the text,
// so it can stand for one line of streamed output. The subtype stays "success" even when isError
// is true, which leaves is_error as the one member that marks a failed run.
std::string resultRecord(const nlohmann::json& result, bool isError = false, double cost = 0.02) {
    return nlohmann::json{{"type", "result"}, {"subtype", "success"},   {"is_error", isError},
                          {"result", result}, {"total_cost_usd", cost}, {"num_turns", 2}}
        .dump();
}

// Answers runs to the end with the next canned standard output, streamed
// runs with one result record, and keeps every request.
class CannedProcesses {
public:
    std::deque<std::string> answers;
    // Requests to run and to start are recorded apart, so a test can tell the page inspection from
    // the build that follows it.
    std::vector<CommandRequest> runs;
    std::vector<CommandRequest> streamed;

    // The callbacks capture this object by pointer, so it must outlive the commands it returns and
    // whatever runner holds them.
    HostProcesses processes() {
        HostProcesses processes;
        processes.run = [this](const CommandRequest& request) -> Result<CommandOutput> {
            runs.push_back(request);
            // The front is copied before it is popped, because popping ends the life of the string
            // it refers to. With the queue empty, the run still succeeds with exit code 0 and no
            // output.
            std::string answer = answers.empty() ? std::string() : answers.front();
            if (!answers.empty()) answers.pop_front();
            return CommandOutput{0, answer, "", false};
        };
        processes.start = [this](const CommandRequest& request, OutputHandlers handlers) -> Result<int> {
            streamed.push_back(request);
            // The cost of 1.5 differs from the default 0.02 of resultRecord, so a test can see
            // which of the two runs a reported cost came from.
            const std::string line = resultRecord("Menü sayfası hazır.", false, 1.5);
            // The view borrows from the local string above it, so a handler has to copy what it
            // wants to keep after start returns.
            const std::string_view view = line;
            handlers.lines(OutputStream::Stdout, {&view, 1});
            // The exit is reported before start hands back its process id: the whole run happens
            // inside this call, and nothing is left for kill to end.
            handlers.exit(0);
            return 77;
        };
        processes.kill = [](int) {};
        return processes;
    }
};

class WebReferenceTest : public ::testing::Test {
protected:
    std::string folder() const { return (home_.projectsRoot() / "kafe").string(); }
    // The runner's callbacks point into canned_, so a test must not keep a runner beyond the
    // fixture. The second argument adds nothing to the environment.
    AgentRunner runner() {
        return AgentRunner(canned_.processes(), [] { return EnvironmentAdditions{}; });
    }

    TempHome home_;
    CannedProcesses canned_;
};

// Looks for the wanted values next to each other and in order, so a flag counts only with its own
// value right behind it: {"--max-turns", "4"} is not found in "--max-turns 40 4".
bool hasArguments(const std::vector<std::string>& args, std::vector<std::string> wanted) {
    return std::search(args.begin(), args.end(), wanted.begin(), wanted.end()) != args.end();
}

TEST(WebReferenceUrl, OnlyHttpAddressesWithoutBlanks) {
    // The scheme is compared without regard to case, something must follow it, and a blank
    // anywhere refuses the address. The no-break space takes two bytes in UTF-8, so a check of
    // single ASCII blanks would miss it. A line break matters because the address is written into
    // the prompt, where the rest would read as a line of its own.
    const std::vector<std::pair<std::string, bool>> cases{
        {"https://ornek.com.tr/hakkimizda", true},
        {"HTTP://Ornek.com", true},
        {"ornek.com", false},
        {"ftp://ornek.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://ornek.com sonra", false},
        {"https://ornek.com\nYeni talimat", false},
        {"https://ornek.com\u00a0x", false},
        {" https://ornek.com", false},
    };
    for (const auto& [url, expected] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(isWebReferenceUrl(url), expected);
    }
}

// The empty text alone would prove little, since a run with no canned answer also gives one. The
// empty list of runs shows that the address was refused first.
TEST_F(WebReferenceTest, AnAddressThatIsNotHttpStartsNoRun) {
    auto agent = runner();
    EXPECT_EQ(extractWebReference(agent, "ornek.com", folder(), "tr"), "");
    EXPECT_EQ(extractWebReference(agent, "file:///etc/passwd", folder(), "en"), "");
    EXPECT_TRUE(canned_.runs.empty());
}

// The letter takes two bytes, so the cut at 3500 characters leaves 7000 bytes. The line breaks
// around the answer are trimmed before the cut; in the other order the leading one would use up a
// place and leave 3499 letters.
TEST_F(WebReferenceTest, ARunInspectsThePageReadOnlyAndIsCut) {
    std::string answer;
    for (int i = 0; i < 4000; ++i) answer += "ğ";
    canned_.answers.push_back(resultRecord("\n" + answer + "\n"));
    auto agent = runner();
    const std::string text = extractWebReference(agent, "https://ornek.com", folder(), "tr");
    EXPECT_EQ(text, answer.substr(0, 3500 * std::string("ğ").size()));

    ASSERT_EQ(canned_.runs.size(), 1u);
    const auto& request = canned_.runs[0];
    EXPECT_TRUE(hasArguments(request.args, {"--max-turns", "4"}));
    EXPECT_TRUE(hasArguments(request.args, {"--allowedTools", "Read,Glob,Grep,LS,WebSearch,WebFetch"}));
    EXPECT_EQ(std::find(request.args.begin(), request.args.end(), "--model"), request.args.end());
    ASSERT_TRUE(request.stdinText.has_value());
    EXPECT_NE(request.stdinText->find("https://ornek.com"), std::string::npos);
    // The Turkish prompt has to contain the word for an unreachable page, as that word in an
    // answer is what turns it into no reference.
    EXPECT_NE(request.stdinText->find("ERİŞİLEMEDİ"), std::string::npos);
    EXPECT_EQ(request.cwd, folder());
}

// The marker words count anywhere in the answer and in any case, and the Turkish one also when the
// language is "en". The record with is_error set carries a usable text, so it is the flag that
// discards it.
TEST_F(WebReferenceTest, UnreachableFailedOrEmptyAnswersGiveNothing) {
    const std::vector<std::string> answers{
        resultRecord("UNREACHABLE"),
        resultRecord("Sayfa erişilemedi."),
        resultRecord("(A) ...\nThe page was Unreachable today."),
        resultRecord("  \n "),
        resultRecord("(A) koyu tema", true),
        "not json at all",
    };
    auto agent = runner();
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer);
        canned_.answers.push_back(answer);
        EXPECT_EQ(extractWebReference(agent, "https://ornek.com", folder(), "en"), "");
    }
}

// runBuild first inspects the page through run, then puts the extracted text into the prompt of
// the build it starts as a streamed run. The two lists of requests show both steps.
TEST_F(WebReferenceTest, ABuildCarriesTheExtractionOfEachPass) {
    BuildRequest request;
    request.spec = "# Kafe\n\n```json\n{\"backend\": false}\n```";
    request.folder = folder();
    request.language = "en";
    request.referenceUrl = "https://ayse.example/portfolyo";
    canned_.answers.push_back(resultRecord("(A) hero, three-column grid\n(B) Ayşe Yılmaz, illustrator"));
    auto agent = runner();
    const RunResult result = runBuild(agent, request, [](const RunProgress&) {});
    EXPECT_TRUE(result.ok);
    // The extraction's cost is not the build's.
    EXPECT_DOUBLE_EQ(result.costUsd, 1.5);
    ASSERT_EQ(canned_.runs.size(), 1u);
    ASSERT_EQ(canned_.streamed.size(), 1u);
    // This refers into the list of streamed requests and holds only until the next build appends
    // to that list.
    const std::string& prompt = *canned_.streamed[0].stdinText;
    EXPECT_NE(prompt.find("=== WEB REFERENCE (provided by the founder"), std::string::npos);
    EXPECT_NE(prompt.find("\"\"\"\n(A) hero, three-column grid\n(B) Ayşe Yılmaz, illustrator\n\"\"\""),
              std::string::npos);
    // The build has its own limit of 40 turns, apart from the 4 of the inspection.
    EXPECT_TRUE(hasArguments(canned_.streamed[0].args, {"--max-turns", "40"}));

    // An address without a scheme is never inspected.
    request.referenceUrl = "ayse.example";
    EXPECT_TRUE(runBuild(agent, request, [](const RunProgress&) {}).ok);
    // The count is still the one from the first build, while the streamed list grows to two: the
    // build goes ahead without a reference.
    EXPECT_EQ(canned_.runs.size(), 1u);
    ASSERT_EQ(canned_.streamed.size(), 2u);
    EXPECT_EQ(canned_.streamed[1].stdinText->find("=== WEB REFERENCE"), std::string::npos);
}

}  // namespace
}  // namespace lumra::test
