/*
 * Looks at other processes from outside, through Linux's /proc and through files they write, and
 * polls every 10 ms until a state is reached or the time is up.
 */
#include "support/process_probe.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace lumra::test {

using namespace std::chrono_literals;

bool running(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state follows the name, which ends with the last ')'.
    const auto nameEnd = line.rfind(')');
    // In "42 (sh) S 1" the state letter is two places after the ')'. Z is a zombie, X a dead
    // process.
    return nameEnd != std::string::npos && nameEnd + 2 < line.size() && line[nameEnd + 2] != 'Z' &&
           line[nameEnd + 2] != 'X';
}

bool waitUntilGone(int pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (running(pid)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

int waitForPidFile(const std::filesystem::path& file, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        int pid = 0;
        std::ifstream in(file);
        // A pid followed by the line break: the writer has finished.
        std::string line;
        // eof() is set when the line ended without a line break, so a half-written "12" of "1234"
        // is read again later.
        if (std::getline(in, line) && !in.eof() && (pid = std::atoi(line.c_str())) > 0) return pid;
        if (std::chrono::steady_clock::now() >= end) return 0;
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace lumra::test
