#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/result.h"
#include "host/process/running_children.h"

namespace lumra::host {

// What the view asks to run: a program, its arguments, optionally a working
// folder inside the projects root, environment additions and standard input.
struct ExecRequest {
    std::string program;
    std::vector<std::string> args;
    std::optional<std::string> cwd;
    std::map<std::string, std::string> env;
    std::optional<std::string> stdinText;
};

struct ExecResult {
    std::string stdoutText;  // UTF-8, invalid sequences replaced by U+FFFD
    std::string stderrText;
    int code = -1;
};

struct StreamEvent {
    enum class Kind { Stdout, Stderr, Exit };
    Kind kind;
    std::string line;  // for Stdout and Stderr
    int code = -1;     // for Exit; -1 when the exit code could not be obtained
};

using StreamSink = std::function<void(const StreamEvent&)>;

// Runs programs for the view and keeps track of the streamed ones, so that
// they can be ended one by one or all together when the application exits.
class ProcessRunner {
public:
    // Runs the program to its end; a non-zero code is not an error here.
    Result<ExecResult> exec(const ExecRequest& request);

    // Starts the program and answers its process id at once. Its lines reach
    // `sink` from reader threads, in order within each stream, and the Exit
    // event comes after every line of both streams.
    Result<int> exec_streamed(const ExecRequest& request, StreamSink sink);

    // Ends the process tree of a child started by exec_streamed; any other
    // id, or one whose end was already observed, is left alone.
    void kill_process(int pid);

    // Ends every tracked process tree; returns once they are gone or forced.
    void endAll();

private:
    // Shared with the waiter threads, which may outlive a runner.
    std::shared_ptr<RunningChildren> running_ = std::make_shared<RunningChildren>();
};

}  // namespace lumra::host
