// The agent runner with the real pinned CLI against the model API fake,
// through the host's process runner: what a build run streams and what every
// kind of ending returns.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include "app/agent/agent_runner.h"
#include "app/agent/build_log.h"
#include "app/agent/plan_step_marker.h"
#include "cli_sandbox.h"
#include "host/process/app_processes.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using app::RunKind;

// Product folder, process runner and API fake come from the sandbox base. A prompt's opening
// marker, such as FAKE_WRITE or FAKE_LOOP, chooses how the fake behaves.
class AgentRunnerCli : public CliSandbox {
protected:
    // The environment callback holds this fixture, so a runner must not outlive it. Each call
    // makes a new runner, and tests that rely on what an earlier run taught it keep one in a local
    // variable.
    app::AgentRunner runner() {
        return app::AgentRunner(host::appProcesses(runner_), [this] { return modelApiEnvironment(); });
    }

    // A build run with a prompt chosen by the fake's marker and its own turn limit.
    app::AgentRunOptions build(const std::string& prompt, int maxTurns) {
        auto options = app::runOptionsFor(RunKind::Build, prompt, product_.string(), "claude-sonnet-4-5");
        options.maxTurns = maxTurns;
        return options;
    }
};

TEST_F(AgentRunnerCli, ABuildRunStreamsItsActivityLogAndStepsAndEndsWithItsCost) {
    const fs::path target = product_ / "src" / "hello.txt";
    fs::create_directories(target.parent_path());
    std::set<std::string> activities;
    app::BuildLog log;
    int pid = 0;
    auto agent = runner();
    // Progress feeds two readers at once: the set gathers activity names without repeats, and the
    // log takes those events that yield an entry.
    const auto result = agent.runStreamed(
        build("FAKE_WRITE " + target.string(), 4),
        [&](const app::RunProgress& progress) {
            if (progress.activity) activities.emplace(enumName(*progress.activity));
            if (progress.event)
                if (auto entry = app::buildLogEntryOf(*progress.event)) log.add(*entry);
        },
        [&](int started) { pid = started; });

    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_GT(pid, 0);
    EXPECT_EQ(result.text, "FAKE_DONE: file written.");
    EXPECT_GT(result.costUsd, 0.0);
    // Two turns: one in which the file is written and one for the closing answer.
    EXPECT_EQ(result.numTurns, 2);
    EXPECT_GT(result.durationMs, 0);
    EXPECT_EQ(readFile(target), "hello from fake\n");
    EXPECT_TRUE(activities.contains("start") && activities.contains("write")) << activities.size();
    const auto entries = log.shown();
    // The log shows the path relative to the product folder, although the prompt named the
    // absolute one.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const app::BuildLogEntry& entry) {
        return entry == app::BuildLogEntry::create("src/hello.txt");
    }));
}

TEST_F(AgentRunnerCli, PlanStepMarkersComeThroughTheProgressLines) {
    std::optional<int> step;
    // Keeps the highest step seen, so repeated or out-of-order markers cannot lower it; with three
    // steps it must end at 3.
    const auto result = runner().runStreamed(build("FAKE_STEPS 3\nBuild it.", 2), [&](const app::RunProgress& p) {
        if (const auto n = app::planStepOf(p.line)) step = std::max(step.value_or(0), *n);
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(step, 3);
}

TEST_F(AgentRunnerCli, EndingsWithoutSuccessReturnTheirError) {
    auto agent = runner();
    const auto apiError = agent.runStreamed(build("FAKE_ERROR 401", 2), {});
    EXPECT_FALSE(apiError.ok);
    EXPECT_TRUE(apiError.error.starts_with("Failed to authenticate. API Error: 401")) << apiError.error;

    // The same API error has to read the same whether the output was streamed or collected in one
    // piece.
    const auto oneShotError = agent.runOnce(app::runOptionsFor(RunKind::Specification, "FAKE_ERROR 401", product_));
    EXPECT_FALSE(oneShotError.ok);
    EXPECT_EQ(oneShotError.error, apiError.error);

    // Build runs have loop detection on, yet three turns are not enough to call it stuck, so the
    // plain turn limit is reported and no loop detail is given.
    const auto outOfTurns = agent.runStreamed(build("FAKE_LOOP " + (product_ / "loop.txt").string(), 3), {});
    EXPECT_EQ(outOfTurns.error, "claude-max-turns");
    EXPECT_FALSE(outOfTurns.loopDetail);
}

// The CLI itself just reports that the turns ran out. The runner recognises the repeated writes,
// replaces the error with its own and adds how often the write was repeated.
TEST_F(AgentRunnerCli, RewritingTheSameFileUntilTheTurnsRunOutIsAStuckLoop) {
    const auto result = runner().runStreamed(build("FAKE_STUCK " + (product_ / "same.txt").string(), 26), {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "claude-stuck-loop");
    ASSERT_TRUE(result.loopDetail);
    EXPECT_GE(result.loopDetail->repeatCount, 24);
    EXPECT_TRUE(result.text.empty());
}

// The fake refuses this model, which a Change run picks by default. The runner must repeat the run
// without a model and remember the refusal.
TEST_F(AgentRunnerCli, AModelTheApiDoesNotKnowFallsBackToTheDefaultOnce) {
    auto agent = runner();
    auto options = app::runOptionsFor(RunKind::Change, "FAKE_NO_MODEL claude-opus-5", product_.string());
    ASSERT_EQ(options.model, "claude-opus-5");
    const auto result = agent.runStreamed(options, {});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, "FAKE_OK: answered without claude-opus-5");
    EXPECT_FALSE(agent.modelAvailable("claude-opus-5"));

    // HelpAssistant also defaults to the refused model. Using the same runner shows that the
    // memory carries over to another run kind and to one-shot runs.
    const auto later = agent.runOnce(app::runOptionsFor(RunKind::HelpAssistant, "FAKE_NO_MODEL claude-opus-5",
                                                        product_.string()));
    EXPECT_TRUE(later.ok) << later.error;
}

TEST_F(AgentRunnerCli, StoppingARunEndsItWithoutAResult) {
    auto agent = runner();
    std::stop_source stop;
    // The limit of 200 turns is far beyond what the test needs, so running out of turns cannot be
    // what ends the run.
    auto options = build("FAKE_LOOP " + (product_ / "loop.txt").string(), 200);
    options.stop = stop.get_token();
    const auto result = agent.runStreamed(options, [&](const app::RunProgress& progress) {
        // The stop is requested from inside the progress callback, while the run is still reading
        // output, so stopping has to work from there without a deadlock.
        if (progress.event && progress.line.find("\"assistant\"") != std::string_view::npos) stop.request_stop();
    });
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error, "claude-max-turns");
    EXPECT_FALSE(result.error.empty());
    // Far fewer requests than the 200 allowed turns show that the CLI really ended and did not
    // carry on in the background.
    EXPECT_LT(fake_.requestBodies().size(), 50u);
}

TEST_F(AgentRunnerCli, ThePinnedCliIsDetectedWithItsVersion) {
    const auto found = app::detectClaudeCode(host::appProcesses(runner_));
    EXPECT_TRUE(found.installed);
    EXPECT_EQ(found.version, LUMRA_CLAUDE_CODE_VERSION);
    // The result names the missing tool, so an empty one means that both Node and npm were found.
    EXPECT_EQ(app::detectNode(host::appProcesses(runner_)), std::nullopt);
}

}  // namespace
}  // namespace lumra::test
