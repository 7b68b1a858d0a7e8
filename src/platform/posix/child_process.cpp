#include "platform/child_process.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/os_error.h"
#include "platform/posix/spawn_setup.h"

extern char** environ;

namespace lumra::platform {
namespace {

struct PipePair {
    PipeEnd read, write;
};

Result<PipePair> makePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return fail(osError(errno));
    return PipePair{PipeEnd(fds[0]), PipeEnd(fds[1])};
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

    SpawnSetup setup;
    auto& actions = setup.actions;
    if (in) posix_spawn_file_actions_adddup2(&actions, in->read.native(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write.native(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write.native(), STDERR_FILENO);
    if (spec.cwd) posix_spawn_file_actions_addchdir_np(&actions, spec.cwd->c_str());

    setup.startOwnSession();

    std::vector<std::string> argStrings{spec.executable};
    argStrings.insert(argStrings.end(), spec.args.begin(), spec.args.end());
    auto argv = pointers(argStrings);
    auto envStrings = childEnvironment(spec.envOverrides);
    auto envp = pointers(envStrings);

    pid_t pid = -1;
    const int rc = posix_spawn(&pid, spec.executable.c_str(), &actions, &setup.attributes, argv.data(), envp.data());
    if (rc != 0) return fail(osError(rc));

    // Only the child's copies of these ends may stay open, or the readers
    // would never see the end of the stream.
    out.write.close();
    err.write.close();
    PipeEnd stdinWrite;
    if (in) {
        in->read.close();
        stdinWrite = std::move(in->write);
    }
    return std::shared_ptr<ChildProcess>(new ChildProcess(pid, std::move(stdinWrite), std::move(out.read),
                                                          std::move(err.read)));
}

ChildProcess::ChildProcess(int pid, PipeEnd in, PipeEnd out, PipeEnd err)
    : pid_(pid), stdin_(std::move(in)), stdout_(std::move(out)), stderr_(std::move(err)) {}

ChildProcess::~ChildProcess() { release(); }

int ChildProcess::waitForEnd() {
    siginfo_t info{};
    while (true) {
        // WNOWAIT leaves the child a zombie: its id cannot be reused while we
        // may still signal its group.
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
}

bool ChildProcess::signalGroup(int signal) {
    std::lock_guard lock(mutex_);
    if (released_) return false;
    return kill(-pid_, signal) == 0;
}

void ChildProcess::endTree(std::chrono::milliseconds grace) {
    if (!signalGroup(SIGTERM)) return;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!signalGroup(0)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    signalGroup(SIGKILL);
}

}  // namespace lumra::platform
