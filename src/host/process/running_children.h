#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/child_process.h"
#include "platform/child_record.h"

namespace lumra::host {

// How a child was started: run to its end (exec) or streamed (exec_streamed).
// The view may end only the streamed ones.
enum class ChildKind { RunToEnd, Streamed };

// Every child started by exec or exec_streamed, from its start until its end
// has been observed, and optionally a record of them on disk for the next
// start (platform::ChildRecord). The lock is held only for the set operation
// itself.
class RunningChildren {
public:
    explicit RunningChildren(std::optional<std::filesystem::path> recordFile = std::nullopt);

    void insert(std::shared_ptr<platform::ChildProcess> child, ChildKind kind);
    // The child with this id if exec_streamed started it and it still runs.
    std::shared_ptr<platform::ChildProcess> findStreamed(int pid) const;
    void remove(int pid);
    std::vector<std::shared_ptr<platform::ChildProcess>> snapshot() const;

private:
    struct Entry {
        std::shared_ptr<platform::ChildProcess> child;
        ChildKind kind;
    };

    mutable std::mutex mutex_;
    std::map<int, Entry> children_;
    std::unique_ptr<platform::ChildRecord> record_;
};

}  // namespace lumra::host
