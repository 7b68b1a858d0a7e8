#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace lumra::platform {

// One end of a pipe to a child process. Closes itself when destroyed.
class PipeEnd {
public:
    PipeEnd() = default;
    explicit PipeEnd(int fd) : fd_(fd) {}
    PipeEnd(PipeEnd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    PipeEnd& operator=(PipeEnd&& other) noexcept;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
    ~PipeEnd() { close(); }

    bool isOpen() const { return fd_ >= 0; }
    int native() const { return fd_; }
    // Bytes read into `buffer`, 0 at the end of the stream, -1 on a read error.
    // An interrupted read is retried.
    std::ptrdiff_t read(char* buffer, std::size_t size);
    // Writes everything; false when the reader went away or writing failed.
    bool writeAll(std::string_view data);
    void close();

private:
    int fd_ = -1;
};

struct LaunchSpec {
    std::string executable;  // a path, or a bare name that was not found
    std::vector<std::string> args;
    std::optional<std::string> cwd;
    // Set over the inherited environment, in order.
    std::vector<std::pair<std::string, std::string>> envOverrides;
    bool pipeStdin = false;
};

// A started child in a session (and so a process group) of its own, detached
// from any terminal. It dies with the application, also when the application
// crashes or is killed, and what its tree starts stays reachable from it. Its
// end can be observed without releasing its id, so ending the tree never
// reaches a process that merely reused the number.
class ChildProcess {
public:
    // Starts the child; the error is the operating system's text.
    static Result<std::shared_ptr<ChildProcess>> launch(const LaunchSpec& spec);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }
    // When the child started, in the system's own measure: with the id it
    // tells this child apart from any later process with the same id.
    std::uint64_t startTime() const { return startTime_; }
    PipeEnd takeStdin() { return std::move(stdin_); }
    PipeEnd takeStdout() { return std::move(stdout_); }
    PipeEnd takeStderr() { return std::move(stderr_); }

    // Blocks until the child has ended and answers its exit code (128 + signal
    // number when a signal ended it, -1 when it cannot be obtained). The id
    // stays reserved until release().
    int waitForEnd();
    // Lets the operating system reuse the id. Idempotent.
    void release();

    // Ends the child's tree: the child, every descendant (also one that
    // started a session or group of its own), and everything in the child's
    // session and group — a polite signal first, a forced one to what is
    // still running after `grace`. Does nothing once the child was released.
    // Blocks for at most about `grace`.
    void endTree(std::chrono::milliseconds grace);

private:
    ChildProcess(int pid, std::uint64_t startTime, PipeEnd in, PipeEnd out, PipeEnd err);

    const int pid_;
    const std::uint64_t startTime_;
    PipeEnd stdin_, stdout_, stderr_;
    std::mutex mutex_;  // guards released_ against signalling a reaped id
    bool released_ = false;
};

}  // namespace lumra::platform
