#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// The children of the application that run now, kept in a small private file
// so that the next start can end what a run that never exited in order (a
// crash, a kill, a power loss) left behind. Each child is kept by its id and
// start time; the file is replaced all at once on every change.
class ChildRecord {
public:
    // Starts an empty record in `file` (in a folder open to its owner alone).
    explicit ChildRecord(std::filesystem::path file);

    // The errors are the system's text.
    Status add(int pid, std::uint64_t startTime);
    Status remove(int pid);

private:
    Status write();

    const std::filesystem::path file_;
    const std::string bootId_;
    std::mutex mutex_;
    std::map<int, std::uint64_t> children_;
};

// At start-up, before anything starts a child: ends what the record in `file`
// says an earlier run left running and clears the record. That is each
// recorded child still running (same id and start time) with its descendants,
// and every process of its session and group that started after it (the
// orphans of its tree that stayed there) with theirs: TERM first, KILL to what
// still runs after `grace`. A record of an earlier boot is only cleared.
// Answers how many processes were ended; a damaged record is cleared and
// answered as an error that says what is wrong with it.
Result<std::size_t> endLeftoverChildren(const std::filesystem::path& file, std::chrono::milliseconds grace);

}  // namespace lumra::platform
