#pragma once

#include <chrono>
#include <filesystem>

namespace lumra::test {

// Whether a process with this id runs: it exists and has not ended (a zombie
// waiting to be collected has ended).
bool running(int pid);

// Waits until the process no longer runs, at most `limit`; false when it
// still does.
bool waitUntilGone(int pid, std::chrono::milliseconds limit);

// The process id a test program wrote into `file`, once the file holds one
// (at most `limit`); 0 when none came.
int waitForPidFile(const std::filesystem::path& file, std::chrono::milliseconds limit);

}  // namespace lumra::test
