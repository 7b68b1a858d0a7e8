#include "platform/child_process.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os_error.h"
#include "platform/posix/child_launcher.h"
#include "platform/posix/process_tree.h"

extern char** environ;

namespace lumra::platform {
namespace {

struct PipePair {
    PipeEnd read, write;
};

// A descriptor above the standard ones, so that placing a pipe end on 0, 1 or
// 2 in the child never clobbers another end (the application may have been
// started with some of them closed).
Result<int> aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    if (moved < 0) return fail(osError(error));
    return moved;
}

Result<PipePair> makePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(osError(errno));
    auto read = aboveStandardStreams(fds[0]);
    auto write = aboveStandardStreams(fds[1]);
    if (!read || !write) {
        if (read) ::close(read.value());
        if (write) ::close(write.value());
        return fail(!read ? read.error() : write.error());
    }
    return PipePair{PipeEnd(read.value()), PipeEnd(write.value())};
}

// The inherited environment with `overrides` applied, as "NAME=value" strings.
std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const auto name = text.substr(0, text.find('='));
        bool overridden = false;
        for (const auto& [key, value] : overrides) overridden = overridden || key == name;
        if (!overridden) env.emplace_back(text);
    }
    for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::ptrdiff_t PipeEnd::read(char* buffer, std::size_t size) {
    while (true) {
        const auto n = ::read(fd_, buffer, size);
        if (n >= 0) return n;
        if (errno != EINTR) return -1;
    }
}

bool PipeEnd::writeAll(std::string_view data) {
    while (!data.empty()) {
        const auto n = ::write(fd_, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void PipeEnd::close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

Result<std::shared_ptr<ChildProcess>> ChildProcess::launch(const LaunchSpec& spec) {
    // A child writing into a pipe whose reader is gone must see EPIPE, not
    // take the whole host down with SIGPIPE.
    static const bool ignoreSigpipe = [] { return signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignoreSigpipe;

    if (spec.executable.find('/') == std::string::npos) return fail(osError(ENOENT));

    auto madeOut = makePipe();
    if (!madeOut) return fail(madeOut.error());
    auto madeErr = makePipe();
    if (!madeErr) return fail(madeErr.error());
    PipePair out = std::move(madeOut).value();
    PipePair err = std::move(madeErr).value();
    std::optional<PipePair> in;
    if (spec.pipeStdin) {
        auto made = makePipe();
        if (!made) return fail(made.error());
        in = std::move(made).value();
    }

    std::vector<std::string> argStrings{spec.executable};
    argStrings.insert(argStrings.end(), spec.args.begin(), spec.args.end());
    auto argv = pointers(argStrings);
    auto envStrings = childEnvironment(spec.envOverrides);
    auto envp = pointers(envStrings);

    ExecPlan plan;
    plan.path = spec.executable.c_str();
    plan.argv = argv.data();
    plan.envp = envp.data();
    plan.cwd = spec.cwd ? spec.cwd->c_str() : nullptr;
    plan.stdinFd = in ? in->read.native() : -1;
    plan.stdoutFd = out.write.native();
    plan.stderrFd = err.write.native();
    const auto launched = launchChild(plan);
    if (!launched) return fail(launched.error());

    // Only the child's copies of these ends may stay open, or the readers
    // would never see the end of the stream.
    out.write.close();
    err.write.close();
    PipeEnd stdinWrite;
    if (in) {
        in->read.close();
        stdinWrite = std::move(in->write);
    }
    const auto& child = launched.value();
    return std::shared_ptr<ChildProcess>(new ChildProcess(child.pid, child.startTime, std::move(stdinWrite),
                                                          std::move(out.read), std::move(err.read)));
}

ChildProcess::ChildProcess(int pid, std::uint64_t startTime, PipeEnd in, PipeEnd out, PipeEnd err)
    : pid_(pid), startTime_(startTime), stdin_(std::move(in)), stdout_(std::move(out)), stderr_(std::move(err)) {}

ChildProcess::~ChildProcess() { release(); }

int ChildProcess::waitForEnd() {
    siginfo_t info{};
    while (true) {
        // WNOWAIT leaves the child a zombie: its id cannot be reused while we
        // may still signal its tree.
        if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0) break;
        if (errno != EINTR) return -1;
    }
    switch (info.si_code) {
        case CLD_EXITED: return info.si_status;
        case CLD_KILLED:
        case CLD_DUMPED: return 128 + info.si_status;
        default: return -1;
    }
}

void ChildProcess::release() {
    std::lock_guard lock(mutex_);
    if (released_) return;
    released_ = true;
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    forgetChild(pid_);
}

void ChildProcess::endTree(std::chrono::milliseconds grace) {
    ProcessTree tree(pid_, startTime_);
    endInPasses(
        [&](int signal) -> std::size_t {
            // Held for the pass: while the child is not released its id
            // cannot name anybody else's session or group. Once it is, only
            // the members already found and their descendants are followed.
            std::lock_guard lock(mutex_);
            return tree.signalMembers(processTable(), !released_, signal);
        },
        grace);
}

}  // namespace lumra::platform
