#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

#include "host/process/process_runner.h"
#include "host/shell_request.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

using namespace std::chrono_literals;

using test::shell;

TEST(ExecTimeLimit, AProgramThatEndsInTimeIsUntouched) {
    ProcessRunner runner;
    // A limit far beyond the test's own time-out: the call must not wait for it.
    auto result = runner.exec(shell("echo done; exit 5"), 10min);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().code, 5);
    EXPECT_EQ(result.value().stdoutText, "done\n");
    EXPECT_FALSE(result.value().timedOut);
}

TEST(ExecTimeLimit, EndsTheWholeTreeWhenTheLimitPasses) {
    test::TempHome home;
    const auto pidFile = home.path() / "grandchild.pid";
    ProcessRunner runner;
    auto result = runner.exec(shell("sleep 60 & echo $! > '" + pidFile.string() + "'; echo started; wait"), 200ms);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_TRUE(result.value().timedOut);
    EXPECT_EQ(result.value().code, 128 + SIGTERM);
    EXPECT_EQ(result.value().stdoutText, "started\n");  // output up to the end is kept

    int grandchild = 0;
    std::ifstream(pidFile) >> grandchild;
    ASSERT_GT(grandchild, 0);
    // The grandchild is not ours to reap, so it may linger a moment as a zombie
    // of init; it must be gone or dead, never still sleeping.
    std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    EXPECT_TRUE(!stat || state == "Z") << "grandchild still running, state " << state;
}

}  // namespace
}  // namespace lumra::host
