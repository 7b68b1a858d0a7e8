/*
 * Runs child programs either to their end, collecting the output, or streamed, delivering lines
 * while they run. Both ways go through launch, which checks the request and filters the
 * environment, and both register the child in running_ until it has ended. exec blocks its caller
 * and can be cut short by a watchdog; exec_streamed returns the pid at once and leaves the rest to
 * background threads. kill_process and endAll find their targets through running_.
 */
#include "host/process/process_runner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/utf8.h"
#include "host/process/child_env.h"
#include "host/process/line_reader.h"
#include "host/process/program_resolver.h"
#include "host/process/working_folder.h"

namespace lumra::host {
namespace {

// Environment entries need no check here because the filters drop those with a NUL, and the stdin
// text may contain one since it travels through a pipe.
Status checkNoNul(const ExecRequest& request) {
    auto hasNul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
    bool bad = hasNul(request.program) || (request.cwd && hasNul(*request.cwd));
    for (const auto& arg : request.args) bad = bad || hasNul(arg);
    if (bad) return fail("A program, argument or folder contains a NUL character and cannot be passed to a program.");
    return success();
}

Result<std::shared_ptr<platform::ChildProcess>> launch(const ExecRequest& request) {
    if (auto ok = checkNoNul(request); !ok) return fail(ok.error());
    if (request.cwd) {
        if (auto ok = check_working_folder(*request.cwd); !ok) return fail(ok.error());
    }
    platform::LaunchSpec spec;
    spec.executable = resolve_program(request.program);
    spec.args = request.args;
    spec.cwd = request.cwd;
    spec.envOverrides = filter_child_env(request.env);
    // The two filters allow no name in common, so appending cannot set a variable twice.
    for (auto& entry : filter_git_env(request.gitEnv)) spec.envOverrides.push_back(std::move(entry));
    // The callers take the stdin pipe under the same condition; an empty text still gets a pipe,
    // which is closed at once.
    spec.pipeStdin = request.stdinText.has_value();
    return platform::ChildProcess::launch(spec);
}

// Writes the whole text on a thread of its own and closes the pipe, so a child
// that writes a lot before it reads cannot deadlock with us. A child that
// closed its input early simply gets less.
void startStdinWriter(platform::PipeEnd pipe, std::string text) {
    std::thread([pipe = std::move(pipe), text = std::move(text)]() mutable {
        pipe.writeAll(text);
        pipe.close();
    }).detach();
}

std::string readAll(platform::PipeEnd& pipe) {
    std::string all;
    char buffer[8192];
    while (true) {
        const auto n = pipe.read(buffer, sizeof buffer);
        // A read error ends the output like a normal end, keeping what has arrived.
        if (n <= 0) break;
        all.append(buffer, static_cast<size_t>(n));
    }
    pipe.close();
    return all;
}

// Ends the child's tree once `limit` has passed or `cancel` is requested,
// unless stopped first; `fired` and `cancelled` say which. A watchdog that
// fires just as the child ends is harmless: once the child has been released
// its signals reach nothing, not even a process reusing the id.
std::jthread startWatchdog(std::shared_ptr<platform::ChildProcess> child, std::optional<std::chrono::milliseconds> limit,
                           std::stop_token cancel, std::atomic<bool>& fired, std::atomic<bool>& cancelled) {
    return std::jthread([child = std::move(child), limit, cancel, &fired, &cancelled](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::stop_callback onCancel(cancel, [&] {
            // Taking the mutex keeps the wake-up from falling between the watchdog's check of
            // `asked` and its sleep, where it would be lost.
            std::lock_guard lock(mutex);
            wake.notify_all();
        });
        // Locked only after onCancel exists: if cancel was already requested, the callback runs
        // inside its constructor on this thread and would deadlock on a mutex held here.
        std::unique_lock lock(mutex);
        const auto asked = [&cancel] { return cancel.stop_requested(); };
        const bool cancelledNow = limit ? wake.wait_for(lock, stop, *limit, asked) : wake.wait(lock, stop, asked);
        // The wait returns false both when the limit passes and when the watchdog is stopped, so
        // the stop has to be ruled out before false can mean a timeout.
        if (stop.stop_requested()) return;
        (cancelledNow ? cancelled : fired) = true;
        child->endTree(kTreeEndGrace);
    });
}

}  // namespace

ProcessRunner::ProcessRunner(std::optional<std::filesystem::path> childRecord)
    : running_(std::make_shared<RunningChildren>(std::move(childRecord))) {}

Result<ExecResult> ProcessRunner::exec(const ExecRequest& request, std::optional<std::chrono::milliseconds> timeLimit,
                                       std::stop_token cancel) {
    // A request cancelled beforehand starts no process and counts as a successful call with
    // `cancelled` set.
    if (cancel.stop_requested()) {
        ExecResult stopped;
        stopped.cancelled = true;
        return stopped;
    }
    auto launched = launch(request);
    if (!launched) return fail(launched.error());
    auto child = std::move(launched).value();
    running_->insert(child, ChildKind::RunToEnd);
    if (request.stdinText) startStdinWriter(child->takeStdin(), *request.stdinText);
    std::atomic<bool> timedOut = false;
    std::atomic<bool> cancelled = false;
    std::jthread watchdog;
    // With neither a limit nor a usable stop token there is nothing to watch for, and no thread is
    // started.
    if (timeLimit || cancel.stop_possible()) watchdog = startWatchdog(child, timeLimit, cancel, timedOut, cancelled);

    auto errPipe = child->takeStderr();
    std::string errBytes;
    // Both pipes are drained at the same time; reading one after the other could block for good
    // once the child fills the pipe that is not being read.
    std::thread errReader([&] { errBytes = readAll(errPipe); });
    auto outPipe = child->takeStdout();
    const std::string outBytes = readAll(outPipe);
    errReader.join();

    ExecResult result;
    // Reached only after both pipes have ended, which a grandchild holding them open can delay
    // beyond the child's own end.
    result.code = child->waitForEnd();
    running_->remove(child->pid());
    child->release();
    // Joining makes the two flags final before they are copied below, and ends the watchdog's use
    // of these local variables.
    if (watchdog.joinable()) {
        watchdog.request_stop();
        watchdog.join();
    }
    result.timedOut = timedOut;
    result.cancelled = cancelled;
    result.stdoutText = toUtf8Lossy(outBytes);
    result.stderrText = toUtf8Lossy(errBytes);
    return result;
}

Result<int> ProcessRunner::exec_streamed(const ExecRequest& request, StreamSink sink) {
    auto launched = launch(request);
    if (!launched) return fail(launched.error());
    auto child = std::move(launched).value();
    const int pid = child->pid();
    running_->insert(child, ChildKind::Streamed);
    if (request.stdinText) startStdinWriter(child->takeStdin(), *request.stdinText);

    // Each reader gets its own copy of the sink, and the two run in parallel, so sink.lines can be
    // called for stdout and stderr at the same moment.
    auto reader = [sink](platform::PipeEnd pipe, StreamKind kind) {
        return std::thread([sink, kind, pipe = std::move(pipe)]() mutable {
            std::vector<std::string_view> batch;
            readLines(
                pipe, [&](std::string_view line) { batch.push_back(line); },
                [&] {
                    // A read that completes no line causes no call.
                    if (batch.empty()) return;
                    sink.lines(kind, batch);
                    batch.clear();
                });
        });
    };
    std::thread outReader = reader(child->takeStdout(), StreamKind::Stdout);
    std::thread errReader = reader(child->takeStderr(), StreamKind::Stderr);

    // The thread holds running_ and the child as shared pointers, so it can finish even after the
    // ProcessRunner is gone.
    std::thread([running = running_, child, sink, outReader = std::move(outReader), errReader = std::move(errReader)]() mutable {
        const int code = child->waitForEnd();
        // Joining the readers first guarantees that sink.exit comes after the last line. For a
        // short-lived child it may still come before the caller has received the pid.
        outReader.join();
        errReader.join();
        running->remove(child->pid());
        child->release();
        sink.exit(code);
    }).detach();
    return pid;
}

void ProcessRunner::kill_process(int pid) {
    // Only streamed children are looked up; a pid that is not found is ignored.
    auto child = running_->findStreamed(pid);
    if (!child) return;
    // Runs on its own thread so the caller does not wait while the tree is being ended.
    std::thread([child] { child->endTree(kTreeEndGrace); }).detach();
}

void ProcessRunner::endAll() {
    std::vector<std::jthread> enders;
    // The trees are ended in parallel, and the destructor of `enders` joins the threads, so endAll
    // returns only when each endTree call has finished.
    for (auto& child : running_->snapshot()) enders.emplace_back([child] { child->endTree(kTreeEndGrace); });
}

}  // namespace lumra::host
