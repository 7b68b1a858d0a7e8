// Runs the pinned agent CLI (tools/claude-cli) against the loopback model API
// fake and reads its stream-json output with the build engine's parser. The
// CLI reaches nothing but the fake: its home, temporary folder and settings
// are the test's own, and every optional network feature is switched off.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/agent/plan_step_marker.h"
#include "app/agent/run_result.h"
#include "app/agent/stream_event.h"
#include "host/process/process_runner.h"
#include "cli_sandbox.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct CliRun {
    host::ExecResult exec;
    std::vector<std::string> lines;
};

class RealCli : public CliSandbox {
protected:
    CliRun run(const std::string& prompt, int maxTurns) {
        host::ExecRequest request{pinnedCli().string(),
                                  {"-p", "--output-format", "stream-json", "--max-turns", std::to_string(maxTurns),
                                   "--verbose", "--model", "claude-sonnet-4-5", "--allowedTools", "Write"},
                                  product_.string(),
                                  {{"ANTHROPIC_BASE_URL", fake_.baseUrl()}, {"ANTHROPIC_API_KEY", "sk-ant-fake"}},
                                  prompt};
        auto exec = runner_.exec(request, 60s);
        EXPECT_TRUE(exec.ok()) << exec.error();
        CliRun out;
        if (!exec.ok()) return out;
        out.exec = std::move(exec).value();
        EXPECT_FALSE(out.exec.timedOut);
        std::istringstream text(out.exec.stdoutText);
        for (std::string line; std::getline(text, line);)
            if (!line.empty()) out.lines.push_back(line);
        return out;
    }

    static app::RunResult resultOf(const CliRun& run) {
        const auto record = app::findResultRecord(run.lines);
        EXPECT_TRUE(record.has_value()) << "no result record; stderr: " << run.exec.stderrText;
        return record ? app::runResultOf(*record) : app::RunResult{};
    }
};

TEST_F(RealCli, TheWriteScenarioCreatesTheFileAndEndsOkWithACost) {
    const fs::path target = product_ / "hello.txt";
    const CliRun cli = run("FAKE_WRITE " + target.string(), 4);

    EXPECT_EQ(cli.exec.code, 0) << cli.exec.stderrText;
    EXPECT_EQ(readFile(target), "hello from fake\n");
    bool sawInit = false, sawWrite = false, sawToolResult = false;
    for (const auto& line : cli.lines) {
        const auto event = app::parseStreamLine(line);
        ASSERT_TRUE(event.ok()) << event.error();
        const auto& payload = event.value().payload;
        sawInit = sawInit || std::holds_alternative<app::SystemInit>(payload);
        if (const auto* turn = std::get_if<app::AssistantTurn>(&payload))
            for (const auto& tool : turn->toolUses) sawWrite = sawWrite || tool.name == "Write";
        sawToolResult = sawToolResult || std::holds_alternative<app::ToolResults>(payload);
    }
    EXPECT_TRUE(sawInit && sawWrite && sawToolResult);

    const app::RunResult result = resultOf(cli);
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, "FAKE_DONE: file written.");
    EXPECT_GT(result.costUsd, 0.0);
    EXPECT_EQ(result.numTurns, 2);
}

TEST_F(RealCli, PlainAnswersAndStepMarkersComeBackAsTheResultText) {
    const app::RunResult plain = resultOf(run("Say hello", 2));
    EXPECT_TRUE(plain.ok) << plain.error;
    EXPECT_EQ(plain.text, "FAKE_OK: Say hello");

    const CliRun stepped = run("FAKE_STEPS 3\nBuild the product.", 2);
    const app::RunResult steps = resultOf(stepped);
    EXPECT_TRUE(steps.ok) << steps.error;
    EXPECT_NE(steps.text.find("[LUMRA-STEP 1]"), std::string::npos);
    std::optional<int> lastStep;
    for (const auto& line : stepped.lines)
        if (const auto step = app::planStepOf(line)) lastStep = std::max(lastStep.value_or(0), *step);
    EXPECT_EQ(lastStep, 3);
}

TEST_F(RealCli, AnApiErrorIsAFailureCarryingTheApiText) {
    const CliRun cli = run("FAKE_ERROR 401", 2);
    EXPECT_EQ(cli.exec.code, 1);
    const app::RunResult result = resultOf(cli);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.starts_with("Failed to authenticate. API Error: 401")) << result.error;
    EXPECT_NE(result.error.find("fake error 401"), std::string::npos) << result.error;
}

TEST_F(RealCli, RunningOutOfTurnsIsAMaxTurnsFailure) {
    const CliRun cli = run("FAKE_LOOP " + (product_ / "loop.txt").string(), 2);
    EXPECT_EQ(cli.exec.code, 1);
    const app::RunResult result = resultOf(cli);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "claude-max-turns");
    EXPECT_GT(fake_.requestBodies().size(), 1u);
}

}  // namespace
}  // namespace lumra::test
