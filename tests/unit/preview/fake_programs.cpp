/*
 * Plays npm and node inside the test's own process, behind the three functions of
 * app::HostProcesses. The code under test calls run, start and kill from its threads, while the
 * test prints lines, ends children and waits for them to appear. One mutex guards the lists and
 * the private flags, and one condition variable wakes both sides. Output and exit handlers are
 * called with the mutex released, because they may call back into this object.
 */
#include "fake_programs.h"

#include <algorithm>
#include <chrono>

namespace lumra::test {

using namespace std::chrono_literals;

// The functions keep a pointer to this object, so it must outlive whoever receives them.
app::HostProcesses FakePrograms::processes() {
    app::HostProcesses processes;
    processes.run = [this](const app::CommandRequest& request) { return install(request); };
    processes.start = [this](const app::CommandRequest& request, app::OutputHandlers handlers) {
        return start(request, std::move(handlers));
    };
    processes.kill = [this](int pid) { kill(pid); };
    return processes;
}

Result<app::CommandOutput> FakePrograms::install(const app::CommandRequest& request) {
    std::unique_lock lock(mutex_);
    runs_.push_back(request);
    changed_.notify_all();
    if (installWaits) {
        // A default stop_token is never stopped, so the wait then ends by releaseInstall or after
        // ten seconds.
        std::stop_token stop = installIgnoresStop ? std::stop_token() : request.stop;
        changed_.wait_for(lock, stop, 10s, [this] { return released_; });
    }
    // Looks at the request's own token, so a stop is noted even when the installation ignores it.
    if (request.stop.stop_requested()) installStopped_ = true;
    // Not released means stopped or timed out, hence -1. Once released, the configured code is
    // returned even if a stop was requested.
    if (installWaits && !released_) return app::CommandOutput{-1, "", "", false};
    return app::CommandOutput{installCode, "", installError, false};
}

Result<int> FakePrograms::start(const app::CommandRequest& request, app::OutputHandlers handlers) {
    // Refused before a pid is taken, so startedCount does not count the attempt.
    if (unstartable.contains(request.program)) return fail(request.program + ": No such file or directory");
    std::lock_guard lock(mutex_);
    auto child = std::make_shared<Child>();
    child->started = {nextPid_++, request};
    child->handlers = std::move(handlers);
    children_.push_back(child);
    changed_.notify_all();
    return child->started.pid;
}

// The pid is noted before the exit handler can run. The lock has to end first, since exit takes
// the same mutex.
void FakePrograms::kill(int pid) {
    {
        std::lock_guard lock(mutex_);
        killed_.push_back(pid);
    }
    if (killEndsChild) exit(pid, -1);
}

std::shared_ptr<FakePrograms::Child> FakePrograms::find(int pid) const {
    std::lock_guard lock(mutex_);
    for (const auto& child : children_)
        if (child->started.pid == pid) return child;
    return nullptr;
}

void FakePrograms::releaseInstall() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

std::optional<FakePrograms::Started> FakePrograms::child(const std::string& program, std::size_t index) {
    std::unique_lock lock(mutex_);
    std::optional<Started> found;
    changed_.wait_for(lock, 5s, [&] {
        // Counting restarts with each wake-up, because the whole list is searched again. With npm
        // 100, node 101 and npm 102 started, index 1 of npm finds 102.
        std::size_t seen = 0;
        for (const auto& child : children_)
            if (child->started.request.program == program && seen++ == index) found = child->started;
        return found.has_value();
    });
    return found;
}

std::size_t FakePrograms::startedCount(const std::string& program) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(children_.begin(), children_.end(), [&](const auto& child) {
        return child->started.request.program == program;
    }));
}

void FakePrograms::print(int pid, const std::string& line) {
    const auto child = find(pid);
    if (!child) return;
    // The view borrows the line, so it is valid just for the duration of this call.
    const std::string_view view = line;
    child->handlers.lines(app::OutputStream::Stdout, std::span(&view, 1));
}

void FakePrograms::exit(int pid, int code) {
    const auto child = find(pid);
    if (!child) return;
    {
        std::lock_guard lock(mutex_);
        // Testing and setting the flag under one lock gives a child a single exit call, even if
        // kill and exit come from two threads.
        if (child->ended) return;
        child->ended = true;
    }
    child->handlers.exit(code);
}

void FakePrograms::endAll() {
    releaseInstall();
    std::vector<std::shared_ptr<Child>> all;
    {
        std::lock_guard lock(mutex_);
        // Works on a copy, because exit locks the mutex itself. Children that have already ended
        // are skipped there.
        all = children_;
    }
    for (const auto& child : all) exit(child->started.pid, -1);
}

bool FakePrograms::killed(int pid) const {
    std::lock_guard lock(mutex_);
    return std::find(killed_.begin(), killed_.end(), pid) != killed_.end();
}

std::vector<app::CommandRequest> FakePrograms::runs() const {
    std::lock_guard lock(mutex_);
    return runs_;
}

bool FakePrograms::installStopped() const {
    std::lock_guard lock(mutex_);
    return installStopped_;
}

}  // namespace lumra::test
