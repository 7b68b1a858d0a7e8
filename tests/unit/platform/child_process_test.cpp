#include <gtest/gtest.h>

#include <csignal>

#include "platform/child_process.h"

namespace lumra::platform {
namespace {

std::string readAll(PipeEnd pipe) {
    std::string all;
    char buffer[256];
    for (std::ptrdiff_t n; (n = pipe.read(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
    return all;
}

TEST(ChildProcess, RunsDetachedFromTheTerminalInItsOwnGroup) {
    LaunchSpec spec{"/bin/sh", {"-c", "ps -o sid=,pgid=,tty= -p $$"}, {}, {}, false};
    auto child = ChildProcess::launch(spec);
    ASSERT_TRUE(child.ok()) << child.error();
    const int pid = child.value()->pid();
    const std::string out = readAll(child.value()->takeStdout());
    EXPECT_EQ(child.value()->waitForEnd(), 0);
    child.value()->release();
    std::istringstream fields(out);
    int sid = 0, pgid = 0;
    std::string tty;
    fields >> sid >> pgid >> tty;
    EXPECT_EQ(sid, pid);
    EXPECT_EQ(pgid, pid);
    EXPECT_EQ(tty, "?");
}

TEST(ChildProcess, ReportsSignalsAndIgnoresASignalAfterRelease) {
    LaunchSpec spec{"/bin/sh", {"-c", "kill -KILL $$"}, {}, {}, false};
    auto child = ChildProcess::launch(spec);
    ASSERT_TRUE(child.ok());
    EXPECT_EQ(child.value()->waitForEnd(), 128 + SIGKILL);
    child.value()->release();
    child.value()->endTree(std::chrono::milliseconds(10));  // released: must not signal anything
}

TEST(ChildProcess, RestoresSigpipeForTheChild) {
    // The host ignores SIGPIPE; a child writing into a closed pipe must still die of it.
    LaunchSpec spec{"/bin/sh", {"-c", "sleep 0.2; yes"}, {}, {}, false};
    auto child = ChildProcess::launch(spec);
    ASSERT_TRUE(child.ok());
    child.value()->takeStdout().close();
    EXPECT_EQ(child.value()->waitForEnd(), 128 + SIGPIPE);
    child.value()->release();
}

}  // namespace
}  // namespace lumra::platform
