#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/foundation/host_processes.h"

namespace lumra::test {

// npm and node as the preview sees them. Every started program is a child
// the test drives: it prints the lines the test gives and ends when the test
// says so or when it is killed. `npm install` runs until the test releases
// it, or its request's stop ends it.
class FakePrograms {
public:
    struct Started {
        int pid = 0;
        app::CommandRequest request;
    };

    // How `npm install` ends.
    int installCode = 0;
    std::string installError;
    // The installation waits for releaseInstall() (or its stop).
    bool installWaits = false;
    // An installation that goes on to its end even when asked to stop.
    bool installIgnoresStop = false;
    // A killed child ends at once; otherwise it lingers until exit().
    bool killEndsChild = true;
    // Programs that cannot be started.
    std::set<std::string> unstartable;

    app::HostProcesses processes();

    void releaseInstall();
    // The `index`-th started child of `program` (0 the first), once it has
    // started (waits at most five seconds).
    std::optional<Started> child(const std::string& program, std::size_t index = 0);
    // How many children of `program` have started so far.
    std::size_t startedCount(const std::string& program) const;
    void print(int pid, const std::string& line);
    void exit(int pid, int code);
    // Ends every child still running, as at the end of a test.
    void endAll();

    bool killed(int pid) const;
    // The programs run to their end (npm install), in order.
    std::vector<app::CommandRequest> runs() const;
    // Whether an installation was asked to stop.
    bool installStopped() const;

private:
    struct Child {
        Started started;
        app::OutputHandlers handlers;
        bool ended = false;
    };

    Result<app::CommandOutput> install(const app::CommandRequest& request);
    Result<int> start(const app::CommandRequest& request, app::OutputHandlers handlers);
    void kill(int pid);
    std::shared_ptr<Child> find(int pid) const;

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::vector<std::shared_ptr<Child>> children_;
    std::vector<int> killed_;
    std::vector<app::CommandRequest> runs_;
    bool released_ = false;
    bool installStopped_ = false;
    int nextPid_ = 100;
};

}  // namespace lumra::test
