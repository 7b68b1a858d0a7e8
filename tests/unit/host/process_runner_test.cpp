/*
 * Runs real child processes through ProcessRunner and checks what comes back. exec blocks and
 * returns the exit code with both outputs, while exec_streamed returns a process id and reports
 * lines and then the exit through callbacks. A Collector gathers those callbacks under a lock, and
 * tests wait for its exit event before they compare lines. The later tests check which processes
 * kill_process, endAll and the child record reach, using process ids the shell scripts write to
 * files or the exit codes that follow.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "host/process/process_runner.h"
#include "host/shell_request.h"
#include "platform/child_record.h"
#include "support/process_probe.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

using namespace std::chrono_literals;

// Gathers the output of one streamed child.
class Collector {
public:
    // Both callbacks capture `this`, so the Collector has to stay alive until the exit has
    // arrived. They take the mutex because the test thread may be waiting or reading while they
    // run.
    StreamSink sink() {
        return {[this](StreamKind kind, std::span<const std::string_view> lines) {
                    std::lock_guard lock(mutex_);
                    // Counts calls, not lines: one late batch of three lines adds one.
                    if (exitCode_) ++linesAfterExit_;
                    for (const auto line : lines) (kind == StreamKind::Stdout ? out_ : err_).emplace_back(line);
                },
                [this](int code) {
                    std::lock_guard lock(mutex_);
                    // Counted apart from the code, since a second exit event would simply
                    // overwrite exitCode_ and go unnoticed.
                    ++exits_;
                    exitCode_ = code;
                    changed_.notify_all();
                }};
    }
    // The exit code once it has arrived; fails the test after `limit`.
    int waitForExit(std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so an exit that came earlier returns at once.
        // EXPECT is used since ASSERT works only in functions returning void; after a timeout the
        // caller gets -2.
        EXPECT_TRUE(changed_.wait_for(lock, limit, [this] { return exitCode_.has_value(); })) << "no exit event";
        return exitCode_.value_or(-2);
    }
    std::vector<std::string> lines(StreamKind kind) {
        // Has to come before the lock: waitForExit takes the same mutex, which is not recursive,
        // so the other order would deadlock.
        waitForExit();
        std::lock_guard lock(mutex_);
        return kind == StreamKind::Stdout ? out_ : err_;
    }
    int exits() {
        std::lock_guard lock(mutex_);
        return exits_;
    }
    int linesAfterExit() {
        std::lock_guard lock(mutex_);
        return linesAfterExit_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> out_, err_;
    // Empty until the exit arrives, which makes it both the wait condition and the mark for late
    // lines.
    std::optional<int> exitCode_;
    int exits_ = 0, linesAfterExit_ = 0;
};

using test::shell;

TEST(Exec, ReportsCodeAndBothStreams) {
    ProcessRunner runner;
    // A non-zero exit is still a successful call: ok() holds and the 3 is in the result.
    auto result = runner.exec(shell("echo oops >&2; exit 3"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().code, 3);
    EXPECT_EQ(result.value().stdoutText, "");
    EXPECT_EQ(result.value().stderrText, "oops\n");
}

TEST(Exec, FeedsStandardInputAndDecodesLossily) {
    ProcessRunner runner;
    // The input is larger than a usual pipe buffer. As cat writes while it reads, a runner that
    // sent all input before reading any output would block forever. The lone 0xFF at the end must
    // come back as U+FFFD, the bytes EF BF BD.
    ExecRequest request{"cat", {}, {}, {}, std::string(300000, 'x') + "\xFF"};
    auto result = runner.exec(request);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().stdoutText, std::string(300000, 'x') + "\xEF\xBF\xBD");
}

TEST(Exec, PassesOnlyAllowedEnvironmentAdditions) {
    ProcessRunner runner;
    // The default in ${SNEAKY:-unset} shows that the variable was left out, where an empty value
    // alone would be ambiguous.
    ExecRequest request = shell("echo \"$CI|$ANTHROPIC_API_KEY|${SNEAKY:-unset}\"");
    request.env = {{"CI", "true"}, {"ANTHROPIC_API_KEY", "sk-test"}, {"SNEAKY", "1"}};
    auto result = runner.exec(request);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.value().stdoutText, "true|sk-test|unset\n");
}

TEST(Exec, RunsInsideTheProjectsRootOnly) {
    test::TempHome home;
    const auto root = home.projectsRoot();
    ProcessRunner runner;
    ExecRequest inside{"pwd", {}, root.string(), {}, {}};
    auto result = runner.exec(inside);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().stdoutText, root.string() + "\n");

    // /tmp exists, so it is the root rule that refuses it and not a missing folder.
    ExecRequest outside{"pwd", {}, "/tmp", {}, {}};
    auto refused = runner.exec(outside);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "Güvenlik: '/tmp' Lumra proje dizini değil.");
}

TEST(Exec, FailsWithTheSystemTextWhenTheProgramCannotStart) {
    ProcessRunner runner;
    // One name is searched for and one is a path; both must end in the same system text.
    for (const std::string program : {"lumra-no-such-program", "/nonexistent/prog"}) {
        auto result = runner.exec(ExecRequest{program, {}, {}, {}, {}});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
    }
    // Program arguments are C strings, so "a\0b" could reach the child only as "a". The call has
    // to fail instead.
    auto nul = runner.exec(ExecRequest{"echo", {std::string("a\0b", 3)}, {}, {}, {}});
    EXPECT_FALSE(nul.ok());
}

TEST(ExecStreamed, DeliversLinesInOrderThenTheExit) {
    ProcessRunner runner;
    Collector collector;
    // The doubled backslashes leave \r\n for the shell's printf to expand. The final "b" has no
    // newline and must still arrive as a line.
    auto pid = runner.exec_streamed(shell("printf 'a\\r\\n\\r\\nb'; echo err1 >&2; echo err2 >&2; exit 7"),
                                    collector.sink());
    ASSERT_TRUE(pid.ok()) << pid.error();
    EXPECT_EQ(collector.waitForExit(), 7);
    EXPECT_EQ(collector.lines(StreamKind::Stdout), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(collector.lines(StreamKind::Stderr), (std::vector<std::string>{"err1", "err2"}));
    // Gives a second exit or a late line time to show up before the counts are read.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(collector.exits(), 1);
    EXPECT_EQ(collector.linesAfterExit(), 0);
}

TEST(ExecStreamed, InvalidUtf8StopsThatStreamButTheExitStillComes) {
    ProcessRunner runner;
    Collector collector;
    // \377 is octal for the byte 0xFF. It ends standard output, so neither the broken line nor
    // "after" is delivered, while standard error goes on. Reading the lines waits for the exit,
    // which proves that it still comes.
    auto pid = runner.exec_streamed(shell("echo fine >&2; echo before; printf 'bad\\377\\n'; echo after"),
                                    collector.sink());
    ASSERT_TRUE(pid.ok());
    EXPECT_EQ(collector.lines(StreamKind::Stdout), std::vector<std::string>{"before"});
    EXPECT_EQ(collector.lines(StreamKind::Stderr), std::vector<std::string>{"fine"});
}

TEST(ExecStreamed, FeedsStandardInput) {
    ProcessRunner runner;
    Collector collector;
    // cat ends only at end of input, so the exit also shows that the runner closes the pipe after
    // writing.
    ExecRequest request{"cat", {}, {}, {}, std::string("first\nsecond")};
    ASSERT_TRUE(runner.exec_streamed(request, collector.sink()).ok());
    EXPECT_EQ(collector.lines(StreamKind::Stdout), (std::vector<std::string>{"first", "second"}));
}

TEST(ExecStreamed, AProgramThatCannotStartRegistersNothing) {
    ProcessRunner runner;
    Collector collector;
    auto pid = runner.exec_streamed(ExecRequest{"lumra-no-such-program", {}, {}, {}, {}}, collector.sink());
    ASSERT_FALSE(pid.ok());
    EXPECT_EQ(pid.error(), "No such file or directory (os error 2)");
}

TEST(KillProcess, EndsTheWholeTree) {
    test::TempHome home;
    const auto pidFile = home.path() / "grandchild.pid";
    ProcessRunner runner;
    Collector collector;
    // The background sleep is the grandchild and $! is its id. The final wait keeps the shell
    // alive, so there are two levels to end.
    auto pid = runner.exec_streamed(shell("sleep 60 & echo $! > '" + pidFile.string() + "'; echo started; wait"),
                                    collector.sink());
    ASSERT_TRUE(pid.ok());
    int grandchild = 0;
    // Polls for up to 250 × 20 ms = 5 s. Reading a file that is missing or still empty leaves 0,
    // which keeps the loop going.
    for (int i = 0; i < 250 && grandchild == 0; ++i) {
        std::ifstream(pidFile) >> grandchild;
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_GT(grandchild, 0);
    ASSERT_TRUE(test::running(grandchild));

    runner.kill_process(pid.value());
    // Death by a signal is reported the way shells do it: 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(collector.waitForExit(), 128 + SIGTERM);
    EXPECT_TRUE(test::waitUntilGone(grandchild, 5s));
}

TEST(KillProcess, LeavesProcessesItDidNotStartAlone) {
    ProcessRunner runner;
    Collector collector;
    // Started by exec_streamed but ended: its id is no longer tracked.
    auto ended = runner.exec_streamed(shell("exit 0"), collector.sink());
    ASSERT_TRUE(ended.ok());
    collector.waitForExit();
    // Must do nothing, since the system may have given the id to another process by now.
    runner.kill_process(ended.value());

    // Never started by the runner.
    const pid_t stranger = fork();
    // The child only waits for a signal. _exit keeps it from running the cleanup of the test
    // program it was forked from.
    if (stranger == 0) {
        pause();
        _exit(0);
    }
    runner.kill_process(stranger);
    // A signal takes effect with some delay, so checking at once could miss a wrong kill.
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(test::running(stranger));
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
}

TEST(EndAll, EndsChildrenThatRunToTheirEndTooButTheViewCannot) {
    test::TempHome home;
    const auto pidFile = home.path() / "child.pid";
    ProcessRunner runner;
    // exec blocks until its child ends, so it needs a thread of its own. "exec sleep" replaces the
    // shell, which makes the id written from $$ that of the sleep itself.
    auto done = std::async(std::launch::async,
                           [&] { return runner.exec(shell("echo $$ > '" + pidFile.string() + "'; exec sleep 60")); });
    const int pid = test::waitForPidFile(pidFile, 5s);
    ASSERT_GT(pid, 0);

    // kill_process acts only on what exec_streamed started.
    runner.kill_process(pid);
    // A timeout is the wanted outcome: exec is still waiting because its child lives on.
    EXPECT_EQ(done.wait_for(300ms), std::future_status::timeout);
    EXPECT_TRUE(test::running(pid));

    runner.endAll();
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    const auto result = done.get();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().code, 128 + SIGTERM);
}

TEST(ChildRecord, TheRunnerRecordsItsChildrenWhileTheyRun) {
    test::TempHome home;
    const auto record = home.path() / "running-children";
    // Passing a path makes the runner keep its record there, which endLeftoverChildren reads below
    // while the runner is still alive.
    ProcessRunner runner(record);
    Collector collector;
    ASSERT_TRUE(runner.exec_streamed(shell("exec sleep 60"), collector.sink()).ok());
    ASSERT_TRUE(runner.exec(shell("exit 0")).ok());

    // What the next start would find: the streamed child, not the one that ended.
    const auto ended = platform::endLeftoverChildren(record, 2s);
    ASSERT_TRUE(ended.ok()) << ended.error();
    EXPECT_EQ(ended.value(), 1u);
    EXPECT_EQ(collector.waitForExit(), 128 + SIGTERM);

    // A second pass finds nothing to end, so no ended child stays listed as running.
    const auto afterwards = platform::endLeftoverChildren(record, 2s);
    ASSERT_TRUE(afterwards.ok()) << afterwards.error();
    EXPECT_EQ(afterwards.value(), 0u);
}

TEST(EndAll, EndsEveryTrackedTree) {
    ProcessRunner runner;
    Collector first, second;
    ASSERT_TRUE(runner.exec_streamed(shell("sleep 60"), first.sink()).ok());
    // An ignored signal stays ignored in the processes a shell starts, so TERM ends neither this
    // shell nor its sleeps.
    ASSERT_TRUE(runner.exec_streamed(shell("trap '' TERM; sleep 60 & wait; sleep 60"), second.sink()).ok());
    // Lets the second shell set its trap first; a TERM arriving earlier would end it normally and
    // leave the forced path untested.
    std::this_thread::sleep_for(100ms);
    runner.endAll();
    first.waitForExit();
    second.waitForExit();  // ignored TERM: forced after the grace period
}

}  // namespace
}  // namespace lumra::host
