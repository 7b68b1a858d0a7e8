#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumra::platform {

// One process as the system's process table (/proc) shows it.
struct ProcessInfo {
    int pid = 0;
    int ppid = 0;
    int pgid = 0;  // process group
    int sid = 0;   // session
    bool zombie = false;  // ended, not yet collected by its parent
    // When it started, in clock ticks since boot. With the id it names one
    // process for good: an id taken again later comes with a later time.
    std::uint64_t startTime = 0;
};

// The process with this id, or none when there is none (or it cannot be read).
std::optional<ProcessInfo> processInfo(int pid);

// Every process of the system that could be read.
std::vector<ProcessInfo> processTable();

// The identifier of the running boot of the system; empty when unknown. A
// start time means something only within the boot it was taken in.
std::string bootId();

}  // namespace lumra::platform
