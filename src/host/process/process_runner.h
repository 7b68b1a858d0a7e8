#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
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
    // Only from the app layer, never from the view: git's own configuration
    // names (filter_git_env), added after `env` is filtered.
    std::map<std::string, std::string> gitEnv;
};

struct ExecResult {
    std::string stdoutText;  // UTF-8, invalid sequences replaced by U+FFFD
    std::string stderrText;
    int code = -1;
    bool timedOut = false;   // the time limit of exec passed and the tree was ended
    bool cancelled = false;  // exec was asked to stop and the tree was ended
};

// How long a process tree gets to end by itself before it is forced.
inline constexpr std::chrono::milliseconds kTreeEndGrace{2000};

enum class StreamKind { Stdout, Stderr };

// Receives the output of one streamed child, from reader threads: the lines of
// one read of a stream at a time (the views are valid only during the call;
// order is kept within each stream), then `exit` once, after every line of both
// streams, with the exit code or -1 when it could not be obtained.
struct StreamSink {
    std::function<void(StreamKind kind, std::span<const std::string_view> lines)> lines;
    std::function<void(int code)> exit;
};

// Runs programs for the view and the app layer and keeps track of every one
// while it runs, so that the streamed ones can be ended one by one and all of
// them together when the application exits.
class ProcessRunner {
public:
    // With `childRecord`, the running children are also recorded in that
    // file (see platform::ChildRecord).
    explicit ProcessRunner(std::optional<std::filesystem::path> childRecord = std::nullopt);

    // Runs the program to its end; a non-zero code is not an error here.
    // With a time limit, a program still running when it passes is ended with
    // its whole tree, and the result says so; the same happens as soon as
    // `cancel` is requested (a program asked to stop before it started is not
    // started at all).
    Result<ExecResult> exec(const ExecRequest& request,
                            std::optional<std::chrono::milliseconds> timeLimit = std::nullopt,
                            std::stop_token cancel = {});

    // Starts the program and answers its process id at once; its output
    // reaches `sink`.
    Result<int> exec_streamed(const ExecRequest& request, StreamSink sink);

    // Ends the process tree of a child started by exec_streamed; any other
    // id, or one whose end was already observed, is left alone.
    void kill_process(int pid);

    // Ends every tracked process tree, of runs to the end too; returns once
    // they are gone or forced.
    void endAll();

private:
    // Shared with the waiter threads, which may outlive a runner.
    std::shared_ptr<RunningChildren> running_;
};

}  // namespace lumra::host
