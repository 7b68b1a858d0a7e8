#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/posix/process_table.h"

namespace lumra::platform {

// The processes of one tree: a child the application started and everything
// that came from it, followed through the process table the way a tree kill
// follows parent links. A child starts a session and a group of its own, so
// what it started and what lost its parent on the way are found there too.
class ProcessTree {
public:
    ProcessTree(int rootPid, std::uint64_t rootStartTime) : rootPid_(rootPid), rootStartTime_(rootStartTime) {}

    // The members in `table`, zombies included: the root (same id and start
    // time), every process that was a member in an earlier call and still
    // runs as it was, the processes of the root's session and group that
    // started after it — only when `bySession`, for as long as the root's id
    // cannot name another process's session — and every descendant of these.
    std::vector<ProcessInfo> members(const std::vector<ProcessInfo>& table, bool bySession);

    // Sends `signal` to the members that still run, skipping those that
    // already had it; answers how many members still run.
    std::size_t signalMembers(const std::vector<ProcessInfo>& table, bool bySession, int signal);

    // How many processes were sent a signal.
    std::size_t signalled() const { return lastSignal_.size(); }

    int rootPid() const { return rootPid_; }
    std::uint64_t rootStartTime() const { return rootStartTime_; }

private:
    using Identity = std::pair<int, std::uint64_t>;  // id and start time

    const int rootPid_;
    const std::uint64_t rootStartTime_;
    std::set<Identity> known_;
    std::map<Identity, int> lastSignal_;
};

// Sends `signal` to the process with this id only while it is still the one
// that started at `startTime`; a process that ended in between, and any that
// took its id since, get nothing.
bool signalProcess(int pid, std::uint64_t startTime, int signal);

// Ends processes in passes over the process table. `pass(signal)` reads the
// table, sends `signal` to the processes it finds and answers how many still
// run. TERM first, again about every 25 ms for what appeared since, until none
// runs; KILL to what still runs once `grace` has passed.
void endInPasses(const std::function<std::size_t(int signal)>& pass, std::chrono::milliseconds grace);

}  // namespace lumra::platform
