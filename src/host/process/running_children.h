#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/child_process.h"

namespace lumra::host {

// Every child started by exec_streamed, from its start until its end has been
// observed. The lock is held only for the set operation itself.
class RunningChildren {
public:
    void insert(std::shared_ptr<platform::ChildProcess> child);
    std::shared_ptr<platform::ChildProcess> find(int pid) const;
    void remove(int pid);
    std::vector<std::shared_ptr<platform::ChildProcess>> snapshot() const;

private:
    mutable std::mutex mutex_;
    std::map<int, std::shared_ptr<platform::ChildProcess>> children_;
};

}  // namespace lumra::host
