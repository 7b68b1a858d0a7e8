// The test and review gates with their repair runs, against scripted npm and
// claude runs: how often they repair, with which model and prompt, what they
// add up, and where a failed repair or a stale caller ends them.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/pipeline/gates/review_gate.h"
#include "app/pipeline/gates/test_gate.h"
#include "scripted_processes.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using Verdict = app::ReviewVerdict;
using Severity = app::ReviewSeverity;

using app::GatePhase;

// A scripted run is an exit code followed by the lines it prints. One round of the test gate takes
// two npm runs, a build and then the tests.
const ScriptedRun kBuilt{0, {"built"}};
ScriptedRun failingTests(const std::string& name) { return {1, {"FAIL " + name, "1 failing"}}; }
const ScriptedRun kTestsPass{0, {"2 passing"}};

// Gives the value that follows a flag, or an empty string if the flag is missing or stands last,
// so a missing flag shows up as a failed comparison and not as a read past the end.
std::string argAfter(const app::CommandRequest& request, const std::string& flag) {
    const auto at = std::find(request.args.begin(), request.args.end(), flag);
    return at == request.args.end() || at + 1 == request.args.end() ? "" : *(at + 1);
}

// Runs the gates on scripted npm and claude results and notes each phase they enter. The order of
// the members matters: processes_ is made from scripted_ and runner_ from processes_, and members
// are initialised as declared.
class GateFlow : public ::testing::Test {
protected:
    app::GateRun gate() {
        app::GateHooks hooks;
        // Ties the gate to the run id of this moment. When the store's id moves on, the gate can
        // tell that its caller is out of date.
        hooks.run = app::PipelineRun(pipeline_, pipeline_.get().runId, {});
        hooks.enterPhase = [this](GatePhase phase) { phases_.push_back(phase); };
        return app::GateRun{runner_, processes_, home_.projectsRoot() / "cafe", "en", "claude-fable-5",
                            std::move(hooks), {}};
    }

    std::vector<app::CommandRequest> claudeRequests() const {
        std::vector<app::CommandRequest> found;
        for (const auto& request : scripted_.requests) {
            if (request.program == "claude") found.push_back(request);
        }
        return found;
    }

    TempHome home_;
    ScriptedProcesses scripted_;
    app::HostProcesses processes_ = scripted_.processes();
    app::AgentRunner runner_{processes_, [] { return app::EnvironmentAdditions{}; }};
    app::PipelineStore pipeline_;
    std::vector<GatePhase> phases_;
};

TEST_F(GateFlow, TestsThatKeepFailingGetTwoRepairsWithTheProductModel) {
    // Three rounds of a good build with failing tests: the first run and one after each of the two
    // repairs. The names differ so that each prompt can be matched to its round.
    for (const auto* name : {"first", "second", "third"}) {
        scripted_.npm.push_back(kBuilt);
        scripted_.npm.push_back(failingTests(name));
    }
    scripted_.claude = {{0, {streamedResult(true, 0.5)}}, {0, {streamedResult(true, 0.25)}}};

    const auto outcome = app::testAndRepair(gate());
    ASSERT_TRUE(outcome);
    // The result is that of the last round, with the output of the third failure and not of the
    // one that started the repairs.
    EXPECT_EQ(outcome->smoke, (app::SmokeResult{app::TestStatus::Fail, "FAIL third\n1 failing", app::SmokeStep::Test, false}));
    // Both repairs are counted although neither helped: 0.5 + 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(outcome->repairCostUsd, 0.75);
    EXPECT_EQ(phases_, (std::vector<GatePhase>{GatePhase::Testing, GatePhase::Healing, GatePhase::Testing,
                                               GatePhase::Healing, GatePhase::Testing}));

    const auto repairs = claudeRequests();
    ASSERT_EQ(repairs.size(), 2u);
    for (const auto& repair : repairs) {
        EXPECT_EQ(argAfter(repair, "--model"), "claude-fable-5");
        EXPECT_EQ(argAfter(repair, "--max-turns"), "20");
        EXPECT_EQ(argAfter(repair, "--output-format"), "stream-json");
    }
    // Each repair sees the failure it is meant to fix.
    EXPECT_NE(repairs[0].stdinText->find("TESTS (npm test)"), std::string::npos);
    EXPECT_NE(repairs[0].stdinText->find("FAIL first\n1 failing"), std::string::npos);
    EXPECT_NE(repairs[1].stdinText->find("FAIL second"), std::string::npos);
    // npm runs without the agent's environment; only the tests get CI.
    for (const auto& request : scripted_.requests) {
        if (request.program != "npm") continue;
        using Env = std::map<std::string, std::string>;
        // The arguments must be exactly test; the build and other npm runs are expected to have an
        // empty environment.
        const bool test = request.args == std::vector<std::string>{"test"};
        EXPECT_EQ(request.env, (test ? Env{{"CI", "true"}} : Env{}));
    }
}

TEST_F(GateFlow, ARepairThatWorksEndsTheGateWithAPass) {
    // The first round has a single entry because a failed build ends it before the tests. After
    // the repair the build and the tests both run.
    scripted_.npm = {{1, {"error TS2304: Cannot find name 'x'"}}, kBuilt, kTestsPass};
    scripted_.claude = {{0, {streamedResult(true, 0.4)}}};

    const auto outcome = app::testAndRepair(gate());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->smoke.status, app::TestStatus::Pass);
    EXPECT_DOUBLE_EQ(outcome->repairCostUsd, 0.4);
    ASSERT_EQ(claudeRequests().size(), 1u);
    EXPECT_NE(claudeRequests()[0].stdinText->find("production build (npm run build)"), std::string::npos);
}

TEST_F(GateFlow, AFailedRepairRunEndsTheRepairs) {
    scripted_.npm = {kBuilt, failingTests("one")};
    scripted_.claude = {{1, {streamedResult(false, 0.2)}}};

    const auto outcome = app::testAndRepair(gate());
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->smoke.status, app::TestStatus::Fail);
    EXPECT_DOUBLE_EQ(outcome->repairCostUsd, 0.2);
    EXPECT_EQ(claudeRequests().size(), 1u);
    // Both scripted runs were used, so the failure above comes from the tests, and the failed
    // repair needed no further npm run.
    EXPECT_TRUE(scripted_.npm.empty());
}

TEST_F(GateFlow, AStaleCallerEndsTheGateWithoutARepair) {
    scripted_.npm = {kBuilt, failingTests("one")};
    // A Stop or a newer run moves the pipeline on while npm runs.
    scripted_.onStart = [this](const app::CommandRequest&) {
        // Each start of a program raises the run id, so the gate is already out of date when its
        // first npm run returns. It then gives no result at all, not a failed one.
        pipeline_.update([](app::PipelineState& state) { ++state.runId; });
    };
    EXPECT_FALSE(app::testAndRepair(gate()));
    EXPECT_TRUE(claudeRequests().empty());
}

// The second review still finds an issue, yet there is no second repair: one round is the limit,
// and what remains is returned for the caller to judge.
TEST_F(GateFlow, ReviewIssuesGetOneRepairRoundThenTheTestsAndASecondReview) {
    scripted_.claude = {
        {0, {reviewAnswer(R"({"verdict":"issues","severity":"high","summary":"Delete removes all rows.","count":1})")}},
        {0, {streamedResult(true, 0.4)}},
        {0, {reviewAnswer(R"({"verdict":"issues","severity":"low","summary":"Contrast."})")}},
    };
    scripted_.npm = {kBuilt, kTestsPass};

    const auto outcome = app::reviewAndRepair(gate(), "A cafe menu.", {true, false, false, false, false},
                                              app::SmokeResult{app::TestStatus::Fail, "old", app::SmokeStep::Test, false});
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->review.result, (app::ReviewResult{Verdict::Issues, "Contrast.", Severity::Low}));
    // The tests run again after the repair, and their result replaces the failed one passed in,
    // which described the code before it was changed.
    EXPECT_EQ(outcome->smoke.status, app::TestStatus::Pass);
    // The reviews' own cost is not a repair cost.
    EXPECT_DOUBLE_EQ(outcome->repairCostUsd, 0.4);
    EXPECT_EQ(phases_, (std::vector<GatePhase>{GatePhase::Reviewing, GatePhase::Healing, GatePhase::Testing,
                                               GatePhase::Reviewing}));

    const auto runs = claudeRequests();
    ASSERT_EQ(runs.size(), 3u);
    // The other model reviews, read-only; the product's model repairs.
    EXPECT_EQ(argAfter(runs[0], "--model"), "claude-opus-5");
    // The reviewer's tools can read and search but not write, so a review cannot alter the product
    // it judges.
    EXPECT_EQ(argAfter(runs[0], "--allowedTools"), "Read,Glob,Grep,LS");
    EXPECT_EQ(argAfter(runs[0], "--max-turns"), "10");
    EXPECT_NE(runs[0].stdinText->find("=== SPEC (context) ===\nA cafe menu."), std::string::npos);
    EXPECT_EQ(argAfter(runs[1], "--model"), "claude-fable-5");
    // The repair prompt carries the reviewer's summary word for word, so the repair works on the
    // issue that was found.
    EXPECT_NE(runs[1].stdinText->find("flagged the following issues:\n\nDelete removes all rows.\n"),
              std::string::npos);
    EXPECT_EQ(argAfter(runs[2], "--model"), "claude-opus-5");
}

TEST_F(GateFlow, AFailedReviewRepairKeepsTheFirstReview) {
    scripted_.claude = {
        {0, {reviewAnswer(R"({"verdict":"issues","severity":"critical","summary":"RLS is off."})")}},
        {1, {streamedResult(false, 0.1)}},
    };
    const app::SmokeResult smoke{app::TestStatus::Pass, "", std::nullopt, false};

    const auto outcome = app::reviewAndRepair(gate(), "", {}, smoke);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->review.result, (app::ReviewResult{Verdict::Issues, "RLS is off.", Severity::Critical}));
    // With no finished repair there is nothing new to test, so the caller's own test result comes
    // back unchanged.
    EXPECT_EQ(outcome->smoke, smoke);
    EXPECT_DOUBLE_EQ(outcome->repairCostUsd, 0.1);
    EXPECT_EQ(claudeRequests().size(), 2u);
    EXPECT_EQ(scripted_.requests.size(), 2u) << "no npm run after a failed repair";
}

TEST_F(GateFlow, ACleanOrUnreadableReviewNeedsNoRepair) {
    // The first answer has its JSON inside a sentence and is still read. The second is no JSON at
    // all and exits with 1, which gives Unknown.
    scripted_.claude = {{0, {reviewAnswer(R"(All good. {"verdict":"clean","summary":"Looks solid."})")}},
                        {1, {"not json"}}};
    const app::SmokeResult smoke{app::TestStatus::Pass, "", std::nullopt, false};

    auto outcome = app::reviewAndRepair(gate(), "", {}, smoke);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->review.result, (app::ReviewResult{Verdict::Clean, "Looks solid.", Severity::None}));

    outcome = app::reviewAndRepair(gate(), "", {}, smoke);
    ASSERT_TRUE(outcome);
    // An unreadable review is kept apart from a clean one and has no severity, but it starts no
    // repair either, since there is no issue to hand over.
    EXPECT_EQ(outcome->review.result, (app::ReviewResult{Verdict::Unknown, "", std::nullopt}));
    // One run for each of the two calls: neither led to a repair or a second review.
    EXPECT_EQ(claudeRequests().size(), 2u);
}

TEST(GatePhases, EachPhaseSetsItsStatusAndARepairStartsAFreshLog) {
    app::PipelineState state;
    state.status = app::PipelineStatus::Building;
    state.buildLog.add(app::BuildLogEntry::plan());
    state.buildStartedAt = 5;

    app::enterGatePhase(state, GatePhase::Testing, 100);
    EXPECT_EQ(state.status, app::PipelineStatus::Testing);
    EXPECT_EQ(state.buildActivityKey, app::ActivityKey::Test);
    // Testing belongs to the build that is under way, so the start time stays at 5 despite the 100
    // passed in, and the log keeps its entry.
    EXPECT_EQ(state.buildStartedAt, 5);
    EXPECT_EQ(state.buildLog.entries().size(), 1u);

    app::enterGatePhase(state, GatePhase::Healing, 200);
    EXPECT_EQ(state.status, app::PipelineStatus::Healing);
    EXPECT_EQ(state.buildActivityKey, app::ActivityKey::Heal);
    // A repair is a new agent run with a clock and a log of its own, so the time moves to 200 and
    // the old entries go.
    EXPECT_EQ(state.buildStartedAt, 200);
    EXPECT_TRUE(state.buildLog.entries().empty());

    app::enterGatePhase(state, GatePhase::Reviewing, 300);
    EXPECT_EQ(state.status, app::PipelineStatus::Reviewing);
    EXPECT_EQ(state.buildActivityKey, app::ActivityKey::Review);
}

}  // namespace
}  // namespace lumra::test
