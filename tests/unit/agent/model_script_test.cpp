#include "model_script.h"

#include <gtest/gtest.h>

#include <map>

#include "app/pipeline/gates/repair_prompts.h"
#include "app/pipeline/gates/review_prompt.h"
#include "app/pipeline/gates/review_verdict.h"
#include "app/agent/plan_step_marker.h"
#include "app/prompts/build_prompt.h"
#include "app/prompts/change_prompt.h"
#include "app/prompts/spec_block.h"
#include "app/prompts/specification_prompt.h"
#include "app/workspace/feature_list.h"
#include "product_scenario.h"

namespace lumra::test {
namespace {

using nlohmann::json;

// A request shaped the way the agent CLI sends them: system blocks as a list,
// a "system" turn among the messages, reminders before the prompt.
json request(const std::string& prompt, json extraMessages = json::array(),
             const std::string& environment = "# Environment") {
    json messages = json::array(
        {{{"role", "system"}, {"content", environment}},
         {{"role", "user"},
          {"content", json::array({{{"type", "text"}, {"text", "<system-reminder>x</system-reminder>"}},
                                   {{"type", "text"}, {"text", prompt}, {"cache_control", {{"type", "ephemeral"}}}}})}}});
    for (auto& message : extraMessages) messages.push_back(message);
    return {{"model", "claude-sonnet-4-5"},
            {"system", json::array({{{"type", "text"}, {"text", "billing"}}})},
            {"messages", messages},
            {"stream", true},
            {"unknown_member", {{"a", 1}}}};
}

TEST(ModelScript, ThePromptIsTheLastTextOfTheFirstUserMessage) {
    EXPECT_EQ(fakes::promptOf(request("FAKE_ERROR 429")), "FAKE_ERROR 429");
    EXPECT_EQ(fakes::promptOf(json{{"messages", json::array({{{"role", "user"}, {"content", "plain"}}})}}), "plain");
    EXPECT_EQ(fakes::promptOf(json{{"messages", 3}}), "");
}

TEST(ModelScript, MarkersChooseTheAnswer) {
    const auto plain = fakes::scriptedReply(request("Say hello\nmore"));
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body["content"][0]["text"], "FAKE_OK: Say hello");
    EXPECT_EQ(plain.body["model"], "claude-sonnet-4-5");

    const auto error = fakes::scriptedReply(request("FAKE_ERROR 529"));
    EXPECT_EQ(error.status, 529);
    EXPECT_EQ(error.body["error"]["type"], "overloaded_error");
    EXPECT_EQ(fakes::scriptedReply(request("FAKE_ERROR nonsense")).status, 500);

    const auto write = fakes::scriptedReply(request("FAKE_WRITE /tmp/x.txt"));
    EXPECT_EQ(write.body["stop_reason"], "tool_use");
    EXPECT_EQ(write.body["content"][1]["input"]["file_path"], "/tmp/x.txt");
    const json afterTool = json::array({{{"role", "assistant"}, {"content", write.body["content"]}},
                                        {{"role", "user"},
                                         {"content", json::array({{{"type", "tool_result"},
                                                                   {"tool_use_id", "t"},
                                                                   {"content", "File created"}}})}}});
    const auto done = fakes::scriptedReply(request("FAKE_WRITE /tmp/x.txt", afterTool));
    EXPECT_EQ(done.body["content"][0]["text"], "FAKE_DONE: file written.");
    EXPECT_EQ(fakes::scriptedReply(request("FAKE_LOOP /tmp/x.txt", afterTool)).body["stop_reason"], "tool_use");

    const auto steps = fakes::scriptedReply(request("FAKE_STEPS 2"));
    EXPECT_EQ(steps.body["content"][0]["text"],
              "[LUMRA-STEP 1] working on step 1\n[LUMRA-STEP 2] working on step 2\nFAKE_DONE: all steps finished.");
}

TEST(ModelScript, TheEventStreamCarriesEveryBlockInOrder) {
    const auto write = fakes::scriptedReply(request("FAKE_WRITE /tmp/x.txt"));
    const std::string stream = fakes::asEventStream(write.body);
    std::vector<std::string> events;
    for (std::size_t at = stream.find("event: "); at != std::string::npos; at = stream.find("event: ", at + 1))
        events.push_back(stream.substr(at + 7, stream.find('\n', at) - at - 7));
    const std::vector<std::string> expected{
        "message_start",       "content_block_start", "content_block_delta", "content_block_stop",
        "content_block_start", "content_block_delta", "content_block_stop",  "message_delta",
        "message_stop"};
    EXPECT_EQ(events, expected);
    EXPECT_NE(stream.find(R"("partial_json":"{\"content\":\"hello from fake\\n\",\"file_path\":\"/tmp/x.txt\"}")"),
              std::string::npos);
}

// What the CLI's environment text says when it runs in /work/p.
const std::string kEnvironment =
    "# Environment\nYou have been invoked in the following environment: \n"
    " - Primary working directory: /work/p\n - Is a git repository: false\n";

// A whole run against the scripted model: every tool call is answered with a
// tool result until the model gives a final answer.
struct Conversation {
    std::vector<std::string> texts;
    std::vector<json> toolUses;
    std::map<std::string, std::string> writes;  // path -> content
    json last;
};

Conversation converse(const std::string& prompt, const std::string& environment = kEnvironment) {
    Conversation out;
    json history = json::array();
    for (int turn = 0; turn < 20; ++turn) {
        out.last = fakes::scriptedReply(request(prompt, history, environment)).body;
        json results = json::array();
        for (const auto& block : out.last["content"]) {
            if (block["type"] == "text") {
                out.texts.push_back(block["text"]);
                continue;
            }
            out.toolUses.push_back(block);
            if (block["name"] == "Write") out.writes[block["input"]["file_path"]] = block["input"]["content"];
            results.push_back({{"type", "tool_result"}, {"tool_use_id", block["id"]}, {"content", "done"}});
        }
        if (results.empty()) break;
        history.push_back({{"role", "assistant"}, {"content", out.last["content"]}});
        history.push_back({{"role", "user"}, {"content", results}});
    }
    return out;
}

std::string answerText(const std::string& prompt) {
    return fakes::scriptedReply(request(prompt)).body["content"][0]["text"];
}

std::string specificationFor(const std::string& idea, const std::string& language) {
    return answerText(app::specificationPrompt(idea, language, std::nullopt));
}

app::BuildRequest buildRequest(const std::string& spec, const std::string& language) {
    app::BuildRequest build;
    build.spec = spec;
    build.folder = "/work/p";
    build.language = language;
    build.archetype = "landing";
    build.plan = {"Sayfayı kur", "Testleri yaz", "Son dokunuşlar"};
    return build;
}

TEST(ModelScript, TheProductScenarioTellsEveryRunByItsPrompt) {
    using fakes::ProductRun;
    for (const std::string language : {"tr", "en"}) {
        SCOPED_TRACE(language);
        const std::string spec = specificationFor("FAKE_PRODUCT bir tanıtım sayfası", language);
        // Every optional section in, so that none of them reads as another run.
        app::BuildRequest everything = buildRequest(spec, language);
        everything.backend = app::BackendTraits{{"note"}, true, true, true, "a@b.co"};
        everything.pwa = everything.multiplayer = true;
        everything.referenceImages = everything.brandImages = {"/work/p/a.png"};
        app::BuildRequest continuation = buildRequest(spec, language);
        continuation.continuation = true;
        app::ChangeRequest change;
        change.request = "Rengi değiştir";
        change.currentSpec = spec;
        change.language = language;
        const app::ReviewTraits allTraits{true, true, true, true, true};

        const std::vector<std::pair<std::string, ProductRun>> cases{
            {app::specificationPrompt("FAKE_PRODUCT", language, std::nullopt), ProductRun::Specification},
            {app::specificationPrompt("FAKE_PRODUCT", language, app::ProjectType::Game), ProductRun::Specification},
            {app::buildPrompt(buildRequest(spec, language), std::nullopt), ProductRun::Build},
            {app::buildPrompt(everything, "a web page"), ProductRun::Build},
            {app::buildPrompt(continuation, std::nullopt), ProductRun::Build},
            {app::repairPrompt(app::SmokeStep::Test, "FAKE_PRODUCT_FAILTEST: failed", language), ProductRun::TestRepair},
            {app::repairPrompt(app::SmokeStep::Build, "FAKE_PRODUCT", language), ProductRun::Other},
            {app::reviewPrompt(spec, language, {}), ProductRun::Review},
            {app::reviewPrompt(spec, language, allTraits), ProductRun::Review},
            {app::reviewRepairPrompt("FAKE_PRODUCT", language), ProductRun::Other},
            {app::changePrompt(change), ProductRun::Change},
        };
        for (const auto& [prompt, run] : cases) {
            EXPECT_EQ(fakes::productRunOf(prompt), run) << prompt.substr(0, 120);
            EXPECT_NE(prompt.find("FAKE_PRODUCT"), std::string::npos) << prompt.substr(0, 120);
        }
    }
}

TEST(ModelScript, TheProductSpecificationCarriesItsBlocksAndItsMarker) {
    for (const std::string marker : {"FAKE_PRODUCT", "FAKE_PRODUCT_FAILTEST"}) {
        SCOPED_TRACE(marker);
        const std::string spec = specificationFor("Bir sayfa: " + marker + " lütfen", "tr");
        const auto block = app::readSpecBlock(spec);
        ASSERT_TRUE(block.has_value()) << spec;
        EXPECT_FALSE(block->backend);
        EXPECT_EQ(block->archetype, "landing");
        EXPECT_EQ(block->feasibility, "full");
        EXPECT_EQ(block->plan, (std::vector<std::string>{"Sayfayı kur", "Testleri yaz", "Son dokunuşlar"}));
        EXPECT_EQ(app::parseFeatureList(spec), (std::vector<app::Feature>{{"Ana sayfa", app::FeatureStatus::Done}}));
        EXPECT_NE(spec.find(marker), std::string::npos);
        EXPECT_EQ(spec.find("FAKE_PRODUCT_FAILTEST") != std::string::npos, marker == "FAKE_PRODUCT_FAILTEST");
    }
}

TEST(ModelScript, TheProductBuildWritesTheProductTurnByTurnThenSummarises) {
    const std::string prompt =
        app::buildPrompt(buildRequest(specificationFor("FAKE_PRODUCT", "tr"), "tr"), std::nullopt);
    const Conversation build = converse(prompt);

    std::vector<std::string> paths;
    for (const auto& [path, content] : build.writes) paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/work/p/LUMRA-CHANGELOG.md", "/work/p/LUMRA-SPEC.md",
                                               "/work/p/build.js", "/work/p/package.json", "/work/p/src/index.js",
                                               "/work/p/test.js"}));
    EXPECT_EQ(build.toolUses.size(), build.writes.size()) << "one write per turn, each file once";
    const json package = json::parse(build.writes.at("/work/p/package.json"));
    EXPECT_EQ(package["scripts"], (json{{"build", "node build.js"}, {"test", "node test.js"}}));
    EXPECT_FALSE(package.contains("dependencies") || package.contains("devDependencies"));
    EXPECT_EQ(app::parseFeatureList(build.writes.at("/work/p/LUMRA-SPEC.md")),
              (std::vector<app::Feature>{{"Ana sayfa", app::FeatureStatus::Done}}));

    std::vector<int> steps;
    for (const auto& text : build.texts)
        if (const auto step = app::planStepOf(text)) steps.push_back(*step);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(build.last["stop_reason"], "end_turn");
    EXPECT_EQ(app::planStepOf(build.texts.back()), std::nullopt) << "the summary comes after the steps";

    // Without an environment text the paths stay relative to the CLI's folder.
    EXPECT_TRUE(converse(prompt, "# Environment").writes.contains("package.json"));
}

TEST(ModelScript, AFailingProductTestIsMendedByTheTestRepair) {
    const auto buildWith = [](const std::string& idea) {
        return converse(app::buildPrompt(buildRequest(specificationFor(idea, "en"), "en"), std::nullopt));
    };
    const std::string passing = buildWith("FAKE_PRODUCT").writes.at("/work/p/test.js");
    const std::string failing = buildWith("FAKE_PRODUCT_FAILTEST").writes.at("/work/p/test.js");
    EXPECT_NE(failing, passing);
    EXPECT_NE(failing.find("FAKE_PRODUCT_FAILTEST"), std::string::npos) << "the repair prompt sees only the output";

    const Conversation repair =
        converse(app::repairPrompt(app::SmokeStep::Test, "FAKE_PRODUCT_FAILTEST: no greeting", "en"));
    ASSERT_EQ(repair.toolUses.size(), 2u);
    EXPECT_EQ(repair.toolUses[0]["name"], "Read");
    EXPECT_EQ(repair.toolUses[0]["input"]["file_path"], "/work/p/test.js");
    EXPECT_EQ(repair.writes, (std::map<std::string, std::string>{{"/work/p/test.js", passing}}));
    EXPECT_EQ(repair.last["stop_reason"], "end_turn");
}

TEST(ModelScript, OnlyTheChangeRequestItselfChoosesWhatTheChangeDoes) {
    // Earlier requests quoted in the specification and the recent changes
    // must not turn a plain request into a schema change or a loop.
    app::ChangeRequest change;
    change.request = "Başlığı daha sıcak yap";
    change.currentSpec = specificationFor("FAKE_PRODUCT_BACKEND", "tr") + "\n## Değişiklik\n- FAKE_CHANGE_LOOP\n";
    change.changelog = "2025-01-01 — FAKE_CHANGE_TABLE\n";
    change.language = "tr";
    change.hasBackend = true;
    const Conversation run = converse(app::changePrompt(change));
    EXPECT_EQ(run.last["stop_reason"], "end_turn");
    std::vector<std::string> tools;
    for (const auto& use : run.toolUses) tools.push_back(use["name"]);
    EXPECT_EQ(tools, (std::vector<std::string>{"Read", "Edit", "Read", "Edit", "Read", "Write", "Bash"}));
    EXPECT_EQ(run.writes.size(), 1u) << "only LUMRA-SPEC.md is written whole";
    EXPECT_NE(run.writes.at("/work/p/LUMRA-SPEC.md").find("FAKE_PRODUCT_BACKEND"), std::string::npos);
}

TEST(ModelScript, TheProductReviewIsCleanAndOtherRunsAnswerOk) {
    const std::string spec = specificationFor("FAKE_PRODUCT", "tr");
    app::RunResult review;
    review.ok = true;
    review.text = answerText(app::reviewPrompt(spec, "tr", {}));
    const app::ReviewReport report = app::parseReviewVerdict(review);
    EXPECT_EQ(report.result.verdict, app::ReviewVerdict::Clean);
    EXPECT_EQ(report.result.severity, app::ReviewSeverity::None);
    EXPECT_EQ(report.count, 0.0);

    EXPECT_EQ(answerText(app::reviewRepairPrompt("FAKE_PRODUCT", "tr")), "FAKE_OK");
    EXPECT_EQ(answerText("Bir şey yap. FAKE_PRODUCT"), "FAKE_OK");
}

}  // namespace
}  // namespace lumra::test
