#include "host/process/running_children.h"

namespace lumra::host {

void RunningChildren::insert(std::shared_ptr<platform::ChildProcess> child) {
    std::lock_guard lock(mutex_);
    const int pid = child->pid();
    children_[pid] = std::move(child);
}

std::shared_ptr<platform::ChildProcess> RunningChildren::find(int pid) const {
    std::lock_guard lock(mutex_);
    const auto it = children_.find(pid);
    return it == children_.end() ? nullptr : it->second;
}

void RunningChildren::remove(int pid) {
    std::lock_guard lock(mutex_);
    children_.erase(pid);
}

std::vector<std::shared_ptr<platform::ChildProcess>> RunningChildren::snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<platform::ChildProcess>> all;
    for (const auto& [pid, child] : children_) all.push_back(child);
    return all;
}

}  // namespace lumra::host
