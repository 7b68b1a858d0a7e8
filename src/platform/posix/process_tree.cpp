/*
 * Follows a process tree through repeated snapshots of the process table and signals what it
 * finds. A search picks starting points, widens them through parent links and remembers the result
 * for later calls. Signalling runs that search, notes the last signal for each process and checks
 * identity once more at the moment of sending. The pass loop knows nothing of trees and only acts
 * on the count its callback answers.
 */
#include "platform/posix/process_tree.h"

#include <csignal>
#include <map>
#include "platform/posix/pidfd.h"
#include <thread>
#include <unistd.h>

#include "platform/posix/unique_fd.h"

namespace lumra::platform {

std::vector<ProcessInfo> ProcessTree::members(const std::vector<ProcessInfo>& table, bool bySession) {
    const int self = getpid();
    std::multimap<int, const ProcessInfo*> children;
    for (const auto& process : table) children.emplace(process.ppid, &process);

    std::vector<const ProcessInfo*> found;
    std::set<int> seen;
    const auto take = [&](const ProcessInfo& process) {
        // The calling process is never taken, so it cannot signal itself, nor are its other
        // children reached through it. The set also stops a process that qualifies in several ways
        // from being listed twice.
        if (process.pid == self || !seen.insert(process.pid).second) return;
        found.push_back(&process);
    };
    for (const auto& process : table) {
        const bool root = process.pid == rootPid_ && process.startTime == rootStartTime_;
        const bool sameSession = (process.sid == rootPid_ || process.pgid == rootPid_) &&
                                 process.startTime >= rootStartTime_;
        if (root || (bySession && sameSession) || known_.contains({process.pid, process.startTime})) take(process);
    }
    // Descendants by parent links. A child cannot have started before its
    // parent, so a link to a process that took a dead member's id is refused.
    for (std::size_t i = 0; i < found.size(); ++i) {
        // `found` grows while this loop walks it, so whole generations are covered: root 100
        // brings in its child 200, whose turn later brings in 300. The index stays good when the
        // vector reallocates, which an iterator would not.
        const auto [begin, end] = children.equal_range(found[i]->pid);
        for (auto it = begin; it != end; ++it)
            if (it->second->startTime >= found[i]->startTime) take(*it->second);
    }

    std::vector<ProcessInfo> result;
    for (const auto* process : found) {
        // Remembered because a process whose parent ends gets a new parent id, and the links alone
        // would no longer lead to it.
        known_.insert({process->pid, process->startTime});
        result.push_back(*process);
    }
    return result;
}

std::size_t ProcessTree::signalMembers(const std::vector<ProcessInfo>& table, bool bySession, int signal) {
    std::size_t running = 0;
    for (const auto& process : members(table, bySession)) {
        if (process.zombie) continue;
        // Counted before the skip below, so a member that had TERM and ignores it still keeps the
        // answer above zero.
        ++running;
        const Identity identity{process.pid, process.startTime};
        const auto last = lastSignal_.find(identity);
        // Only a repeat of the same signal is skipped: KILL after TERM differs from the recorded
        // one and goes out.
        if (last != lastSignal_.end() && last->second == signal) continue;
        lastSignal_[identity] = signal;
        signalProcess(process.pid, process.startTime, signal);
    }
    return running;
}

bool signalProcess(int pid, std::uint64_t startTime, int signal) {
    // The descriptor holds on to this very process; the start time read after
    // opening it proves it is the one that was found.
    UniqueFd handle(pidfd_open(pid, 0));
    if (!handle.valid()) return false;
    const auto now = processInfo(pid);
    if (!now || now->startTime != startTime) return false;
    return pidfd_send_signal(handle.get(), signal, nullptr, 0) == 0;
}

void endInPasses(const std::function<std::size_t(int signal)>& pass, std::chrono::milliseconds grace) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    if (pass(SIGTERM) == 0) return;
    // With a `grace` of zero this loop is not entered, and KILL follows the first TERM pass at
    // once.
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(25ms);
        if (pass(SIGTERM) == 0) return;
    }
    pass(SIGKILL);
}

}  // namespace lumra::platform
