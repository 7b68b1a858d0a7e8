// Stopping an agent run with the options' stop token, through the host's
// real process runner and a plain stand-in for the agent program.

#include <gtest/gtest.h>

#include <future>
#include <stop_token>

#include "app/agent/agent_runner.h"
#include "host/process/app_processes.h"
#include "support/process_probe.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Writes its id and a helper's into the folder and waits; asked to end, it
// answers a finished run, which must not be taken for the stopped run's.
constexpr const char* kAgent = R"(trap 'echo "{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"late\"}"; exit 0' TERM
sleep 1000 </dev/null >/dev/null & echo $! > helper.pid
echo $$ > agent.pid
wait
)";

// Runs the same stop through both ways of starting an agent. The agent answers the request to end
// with a success record, so a runner that simply read the last output would report "late" as a
// result.
TEST(AgentRunStop, AStoppedRunEndsItsAgentAtOnceAndHasNoResult) {
    TempHome home;
    const fs::path bin = home.path() / "bin";
    writeScript(bin / "claude", kAgent);
    SearchPathFirst searchPath(bin.string());
    host::ProcessRunner processes;
    app::AgentRunner runner(host::appProcesses(processes), {});

    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "one-shot");
        const fs::path folder = home.projectsRoot() / (streamed ? "streamed" : "one-shot");
        fs::create_directories(folder);
        // Build and Review are used here for their options alone; which runner call is made
        // decides between streaming and one-shot.
        auto options = app::runOptionsFor(streamed ? app::RunKind::Build : app::RunKind::Review, "review it",
                                          folder.string());
        std::stop_source stop;
        options.stop = stop.get_token();
        // The call blocks until the agent ends, so it runs on another thread while this one waits
        // for the agent and then stops it.
        auto run = std::async(std::launch::async, [&] {
            return streamed ? runner.runStreamed(options, {}) : runner.runOnce(options);
        });
        // Both ids must be on disk before the stop, otherwise the run might be stopped before the
        // agent or its helper exists and the checks below would prove nothing.
        const int agent = waitForPidFile(folder / "agent.pid", 10s);
        const int helper = waitForPidFile(folder / "helper.pid", 10s);
        ASSERT_GT(agent, 0);
        ASSERT_GT(helper, 0);

        stop.request_stop();
        // The helper sleeps for 1000 seconds, so finishing within 5 shows that the stop, not the
        // end of the work, released the call.
        ASSERT_EQ(run.wait_for(5s), std::future_status::ready);
        const auto result = run.get();
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.text, "");
        EXPECT_TRUE(waitUntilGone(agent, 1s));
        // The helper is a child of the agent and not of the runner. Its end shows that the stop
        // reaches the whole process tree; ending the agent alone would leave it sleeping.
        EXPECT_TRUE(waitUntilGone(helper, 1s));
    }
}

TEST(AgentRunStop, ARunStoppedBeforeItStartsStartsNothing) {
    TempHome home;
    const fs::path folder = home.projectsRoot() / "product";
    fs::create_directories(folder);
    const fs::path bin = home.path() / "bin";
    writeScript(bin / "claude", kAgent);
    SearchPathFirst searchPath(bin.string());
    host::ProcessRunner processes;
    app::AgentRunner runner(host::appProcesses(processes), {});

    auto options = app::runOptionsFor(app::RunKind::Specification, "an idea", folder.string());
    std::stop_source stop;
    // The stop comes before the token is handed over, so both calls below find it already
    // requested.
    stop.request_stop();
    options.stop = stop.get_token();
    EXPECT_FALSE(runner.runOnce(options).ok);
    EXPECT_FALSE(runner.runStreamed(options, {}).ok);
    // The script writes this file as it starts, so its absence shows that neither call launched
    // the agent.
    EXPECT_FALSE(fs::exists(folder / "agent.pid"));
}

}  // namespace
}  // namespace lumra::test
