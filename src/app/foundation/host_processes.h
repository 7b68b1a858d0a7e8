#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lumra::app {

// The host's process commands as the app layer sees them: run to the end,
// start streamed, end a tree. The host checks the working folder, finds the
// program on the search path and filters the environment; the app layer
// only says what to run.

struct CommandRequest {
    std::string program;
    std::vector<std::string> args;
    std::optional<std::string> cwd;
    std::map<std::string, std::string> env;  // added to the host's environment
    // What git reads from its environment to take configuration that must not
    // appear on a command line or in a repository's config (an access token's
    // header): GIT_CONFIG_COUNT, GIT_CONFIG_KEY_<n>, GIT_CONFIG_VALUE_<n>,
    // GIT_TERMINAL_PROMPT and GIT_ASKPASS only. Added to the child's
    // environment after `env` is filtered; never logged or recorded.
    std::map<std::string, std::string> gitEnv;
    std::optional<std::string> stdinText;
    // Only for runs to the end: a program still running after this long is
    // ended with its whole tree and reported as timed out.
    std::optional<std::chrono::milliseconds> timeLimit;
    // The caller's Stop: once requested, the program is ended with its whole
    // tree, or not started at all.
    std::stop_token stop;
};

struct CommandOutput {
    int code = -1;
    std::string stdoutText;
    std::string stderrText;
    bool timedOut = false;
};

enum class OutputStream { Stdout, Stderr };

// What a streamed program reports, from reader threads: the lines of one
// read of one stream at a time (views valid only during the call, order kept
// per stream), then `exit` once after every line, with the exit code or -1.
struct OutputHandlers {
    std::function<void(OutputStream stream, std::span<const std::string_view> lines)> lines;
    std::function<void(int code)> exit;
};

struct HostProcesses {
    std::function<Result<CommandOutput>(const CommandRequest&)> run;
    // Starts the program and answers its process id at once.
    std::function<Result<int>(const CommandRequest&, OutputHandlers)> start;
    std::function<void(int pid)> kill;
};

// Runs a program to its end. Unless `allowNonZeroExit`, an exit code other
// than 0 is an error: "exec <program> exited <code>: " and the first 500
// characters of standard error (of standard output when that is empty).
Result<CommandOutput> runCommand(const HostProcesses& processes, const CommandRequest& request,
                                 bool allowNonZeroExit = false);

// Runs a program with its output delivered line by line, one line at a time
// and never two at once (the handler needs no lock), and waits for its end.
// `lastInBatch` marks the last line of what one read gave, so a handler
// that gathers lines knows when to pass them on. `onStarted` receives the
// process id as soon as the program runs, so a caller can end it from another
// thread. The request's stop ends the program's tree. Answers the exit code;
// -1 without starting the program when the stop was requested before.
using LineHandler = std::function<void(OutputStream stream, std::string_view line, bool lastInBatch)>;
Result<int> runStreamed(const HostProcesses& processes, const CommandRequest& request, const LineHandler& onLine,
                        const std::function<void(int pid)>& onStarted = {});

}  // namespace lumra::app
