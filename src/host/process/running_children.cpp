/*
 * Keeps the running children in a mutex-guarded map keyed by process id and mirrors each insert
 * and removal to an optional record file. Lookups hand out shared pointers, so a child found here
 * stays valid after another thread removes its entry. A failed record write is only reported as a
 * diagnostic; the set in memory has changed by then.
 */
#include "host/process/running_children.h"

#include "app/foundation/diagnostics.h"

namespace lumra::host {

namespace {

void reportRecordError(const Status& written) {
    if (!written) app::diagnose("[lumra] record of running children: " + written.error());
}

}  // namespace

RunningChildren::RunningChildren(std::optional<std::filesystem::path> recordFile) {
    if (recordFile) record_ = std::make_unique<platform::ChildRecord>(std::move(*recordFile));
}

void RunningChildren::insert(std::shared_ptr<platform::ChildProcess> child, ChildKind kind) {
    // Both values are read before the move below, which leaves `child` empty.
    const int pid = child->pid();
    const auto startTime = child->startTime();
    {
        std::lock_guard lock(mutex_);
        children_[pid] = {std::move(child), kind};
    }
    if (record_) reportRecordError(record_->add(pid, startTime));
}

std::shared_ptr<platform::ChildProcess> RunningChildren::findStreamed(int pid) const {
    std::lock_guard lock(mutex_);
    const auto it = children_.find(pid);
    return it == children_.end() || it->second.kind != ChildKind::Streamed ? nullptr : it->second.child;
}

void RunningChildren::remove(int pid) {
    {
        std::lock_guard lock(mutex_);
        children_.erase(pid);
    }
    if (record_) reportRecordError(record_->remove(pid));
}

std::vector<std::shared_ptr<platform::ChildProcess>> RunningChildren::snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<platform::ChildProcess>> all;
    for (const auto& [pid, entry] : children_) all.push_back(entry.child);
    return all;
}

}  // namespace lumra::host
