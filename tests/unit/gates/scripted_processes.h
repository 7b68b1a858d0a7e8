#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/foundation/host_processes.h"

namespace lumra::test {

// What one scripted program run prints and how it ends.
struct ScriptedRun {
    int code = 0;
    std::vector<std::string> lines;  // standard output
};

// Stands in for the host's process commands: each started program gets the
// next scripted run of its own queue (npm and claude apart), and every
// request is recorded.
class ScriptedProcesses {
public:
    std::deque<ScriptedRun> npm;
    std::deque<ScriptedRun> claude;
    std::vector<app::CommandRequest> requests;
    // Called as a program starts, before it reports.
    std::function<void(const app::CommandRequest&)> onStart;

    app::HostProcesses processes();

    // The standard input of every claude run, in order.
    std::vector<std::string> prompts() const;

private:
    ScriptedRun next(const std::string& program);
};

// A stream-json result record of a repair run.
std::string streamedResult(bool ok, double cost);

// The JSON answer of a one-shot review run whose answer text is `text`.
std::string reviewAnswer(const std::string& text);

}  // namespace lumra::test
