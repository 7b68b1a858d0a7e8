#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "platform/child_process.h"
#include "support/process_probe.h"

namespace lumra::platform {
namespace {

using namespace std::chrono_literals;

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

// The first line the child writes, as a number (0 when none comes).
int readNumberLine(PipeEnd& pipe) {
    std::string line;
    char c = 0;
    while (pipe.read(&c, 1) == 1 && c != '\n') line += c;
    return std::atoi(line.c_str());
}

TEST(ChildProcess, EndTreeReachesADescendantThatLeftTheChildsSessionAndGroup) {
    struct Case {
        const char* name;
        std::string script;
    };
    // setsid puts the grandchild in a session and group of its own, out of
    // reach of a signal to the child's group.
    const std::vector<Case> cases{
        {"its parent waits for it", "setsid sleep 1000 & echo $!; wait"},
        // The command substitution's shell has ended before the id is printed.
        {"its parent is already gone", "echo $(setsid sleep 1000 >/dev/null 2>&1 & echo $!); exec sleep 1000"},
    };
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        auto launched = ChildProcess::launch({"/bin/sh", {"-c", script}, {}, {}, false});
        ASSERT_TRUE(launched.ok()) << launched.error();
        auto& child = *launched.value();
        auto out = child.takeStdout();
        const int grandchild = readNumberLine(out);
        ASSERT_GT(grandchild, 0);
        ASSERT_TRUE(test::running(grandchild));

        child.endTree(2s);
        EXPECT_TRUE(test::waitUntilGone(child.pid(), 1s));
        EXPECT_TRUE(test::waitUntilGone(grandchild, 1s));
        EXPECT_EQ(child.waitForEnd(), 128 + SIGTERM);
        child.release();
    }
}

TEST(ChildProcess, OutlivesTheThreadThatStartedIt) {
    // The system ends a child when the thread that created it ends; the
    // children must not die with a short-lived worker thread.
    std::shared_ptr<ChildProcess> child;
    std::thread([&child] {
        auto launched = ChildProcess::launch({"/bin/sleep", {"1000"}, {}, {}, false});
        if (launched) child = launched.value();
    }).join();
    ASSERT_TRUE(child);
    child->endTree(2s);
    EXPECT_EQ(child->waitForEnd(), 128 + SIGTERM) << "the child was not ended by endTree";
    child->release();
}

// Accepts any output of a death test and keeps it for the test to read.
struct CapturedOutput {
    using is_gtest_matcher = void;
    std::string* output;
    bool MatchAndExplain(const std::string& text, std::ostream*) const {
        *output = text;
        return true;
    }
    void DescribeTo(std::ostream* os) const { *os << "any output"; }
    void DescribeNegationTo(std::ostream* os) const { *os << "no output"; }
};

TEST(ChildProcessDeathTest, ChildrenDieWithTheApplication) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string childOutput;
    // The application starts a child, reports its id and is killed outright,
    // as by a crash: no code of its own runs any more.
    EXPECT_EXIT(
        {
            auto child = ChildProcess::launch({"/bin/sleep", {"1000"}, {}, {}, false});
            std::fprintf(stderr, "%d\n", child.ok() ? child.value()->pid() : 0);
            std::fflush(stderr);
            std::raise(SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), testing::Matcher<const std::string&>(CapturedOutput{&childOutput}));
    const int pid = std::atoi(childOutput.c_str());
    ASSERT_GT(pid, 0) << childOutput;
    EXPECT_TRUE(test::waitUntilGone(pid, 1s));
}

}  // namespace
}  // namespace lumra::platform
