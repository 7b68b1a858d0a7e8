// The build pipeline's fixture: a scripted stand-in for the programs it
// starts (claude, node, npm), the cloud stand-in, and a flow built on them.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "app/pipeline/flow/pipeline_flow.h"
#include "app/foundation/sqlite.h"
#include "app/pipeline/pipeline_start.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {

namespace fs = std::filesystem;
using app::CommandOutput;
using app::CommandRequest;

inline constexpr const char* kSpec =
    "# Randevu sayfası\n\nMüşteriler randevu alır.\n\n```json\n"
    R"({"backend":false,"archetype":"booking","plan":["Sayfayı kur","Testleri yaz"],"feasibility":"full"})"
    "\n```\n";

inline void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

inline std::string resultJson(const std::string& text, double cost, const std::string& extra = "") {
    app::Json record{{"type", "result"}, {"subtype", "success"}, {"is_error", false},
                     {"result", text},   {"total_cost_usd", cost}, {"num_turns", 3}};
    if (!extra.empty()) record.update(app::Json::parse(extra));
    return record.dump();
}

// One streamed run of the build agent: its output lines and exit code.
struct AgentPass {
    std::vector<std::string> lines;
    int code = 0;
};

inline AgentPass passWith(const std::string& resultLine) {
    return {{R"({"type":"system","subtype":"init","session_id":"s"})", "[LUMRA-STEP 1]", resultLine}, 0};
}

// claude, node and npm as the pipeline sees them.
class ScriptedPrograms {
public:
    std::string spec = kSpec;
    std::string reviewAnswer = R"(Temiz. {"verdict":"clean","summary":"Sorun yok."})";
    bool claudeInstalled = true;
    bool npmInstalled = true;  // `npm --version` answers
    bool npmStarts = true;     // the checks' npm commands start
    std::deque<AgentPass> passes;
    std::vector<CommandRequest> requests;
    // Called when a build pass starts, before it reports (a test may press
    // Stop there).
    std::function<void()> onPass;
    // Called when an npm command starts (the checks).
    std::function<void()> onNpm;
    // Called when a program runs to its end (presence checks, one-shot runs).
    std::function<void(const CommandRequest&)> onRun;

    app::HostProcesses processes() {
        app::HostProcesses processes;
        processes.run = [this](const CommandRequest& request) -> Result<CommandOutput> {
            record(request);
            if (onRun) onRun(request);
            if (request.args == std::vector<std::string>{"--version"}) {
                if (request.program == "claude" && !claudeInstalled) return fail("claude: not found");
                if (request.program == "npm" && !npmInstalled) return fail("npm: not found");
                return CommandOutput{0, request.program == "node" ? "v20.11.0\n" : "2.1.347 (Claude Code)\n", "", false};
            }
            const bool review = argAfter(request, "--max-turns") == "10";
            return CommandOutput{0, resultJson(review ? reviewAnswer : spec, review ? 0.3 : 0.25), "", false};
        };
        processes.start = [this](const CommandRequest& request, app::OutputHandlers handlers) -> Result<int> {
            record(request);
            std::vector<std::string> lines{"ok"};
            int code = 0;
            if (request.program == "npm" && onNpm) onNpm();
            if (request.program == "npm" && !npmStarts) return fail("No such file or directory");
            if (request.program == "claude") {
                if (onPass) onPass();
                std::lock_guard lock(mutex_);
                if (passes.empty()) return fail("no scripted pass left");
                lines = passes.front().lines;
                code = passes.front().code;
                passes.pop_front();
            }
            std::vector<std::string_view> views(lines.begin(), lines.end());
            handlers.lines(app::OutputStream::Stdout, views);
            handlers.exit(code);
            return 777;
        };
        processes.kill = [this](int pid) {
            std::lock_guard lock(mutex_);
            killed.push_back(pid);
        };
        return processes;
    }

    std::vector<CommandRequest> agentRuns() const {
        std::lock_guard lock(mutex_);
        std::vector<CommandRequest> runs;
        for (const auto& request : requests)
            if (request.program == "claude" && request.args.front() == "-p") runs.push_back(request);
        return runs;
    }

    static std::string argAfter(const CommandRequest& request, std::string_view flag) {
        const auto at = std::find(request.args.begin(), request.args.end(), flag);
        return at == request.args.end() || at + 1 == request.args.end() ? "" : *(at + 1);
    }

    std::vector<int> killed;

private:
    void record(const CommandRequest& request) {
        std::lock_guard lock(mutex_);
        requests.push_back(request);
    }
    mutable std::mutex mutex_;
};

// The cloud service's stand-in, listening.
inline app::CloudService startedCloud(fakes::CloudStandIn& standIn) {
    EXPECT_TRUE(standIn.start().ok());
    return app::CloudService::create(standIn.baseUrl()).value();
}

class PipelineFlowTest : public ::testing::Test {
protected:
    PipelineFlowTest()
        : database_(home_.path() / "state.db"),
          projects_(database_),
          session_(database_),
          cloud_(startedCloud(standIn_)),
          agent_(programs_.processes(), [] { return app::EnvironmentAdditions{}; }),
          flow_(app::PipelineServices{pipeline_, projects_, session_, cloud_, http_, database_, agent_,
                                      programs_.processes(), [] { return std::string("tr"); }, [this] { return consent_; },
                                      [this](std::function<void()> work) { background_(std::move(work)); },
                                      [this] { return nowMs_; }, heartbeats_, handled_, history_,
                                      clock_}) {}

    app::PipelineState state() const { return pipeline_.get(); }

    void specReady(const std::string& idea = "Online randevu sayfası") {
        flow_.setIdea(idea);
        flow_.startSpec(false);
        ASSERT_EQ(state().status, app::PipelineStatus::ReviewSpec) << state().error.value_or("");
        // What the build agent would have written: the checks read it.
        writeFile(fs::path(*state().projectDir) / "package.json",
                  R"({"scripts":{"build":"node build.js","test":"node test.js"}})");
    }

    // A product recorded as `id` in `folder`, open on its finished screen with
    // passing tests and a clean review.
    void openFinishedProduct(const fs::path& folder, const std::string& id, const std::string& idea) {
        app::ProjectRecord record;
        record.id = id;
        record.idea = idea;
        record.projectDir = folder.string();
        ASSERT_TRUE(projects_.add(record).ok());
        pipeline_.update([&](app::PipelineState& state) {
            state.status = app::PipelineStatus::Done;
            state.projectDir = folder.string();
            state.currentProjectId = id;
            state.idea = idea;
            state.testStatus = app::TestStatus::Pass;
            state.reviewResult = app::ReviewResult{app::ReviewVerdict::Clean, "Temiz.", std::nullopt};
        });
    }

    // Writes the snapshot of `build` and starts the pipeline from it, the way
    // the program does at its start.
    void restartWith(const app::PipelineState& build) {
        app::ResumeSnapshot(database_).write(build);
        pipeline_.update([this](app::PipelineState& state) {
            const auto runId = state.runId;
            state = app::initialPipelineState(app::ResumeSnapshot(database_));
            state.runId = runId + 1;
        });
    }

    TempHome home_;
    ScriptedPrograms programs_;
    bool consent_ = false;  // the user's telemetry consent
    // Where the flow's background work runs: at once, unless a test defers it.
    std::function<void(std::function<void()>)> background_ = [](std::function<void()> work) { work(); };
    SkippingClock clock_;  // the approval polling's pauses end at once
    fakes::CloudStandIn standIn_;
    app::KeyValueStore database_;
    app::PipelineStore pipeline_;
    app::ProjectRegistry projects_;
    app::SessionStore session_;
    app::CloudService cloud_;
    app::HttpClient http_;
    app::AgentRunner agent_;
    app::BackendHeartbeats heartbeats_;
    app::HandledErrors handled_{database_};
    app::RepairHistory history_{database_};
    std::int64_t nowMs_ = 1000;  // the flow's wall time
    app::PipelineFlow flow_;
};

}  // namespace lumra::test
