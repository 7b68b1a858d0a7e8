/*
 * Replays prepared program runs through the same function table the host offers, without starting
 * a process. Both ways of running a program record the request first and then take the next run
 * from a queue, so a test fills the queues beforehand and reads the requests afterwards. The
 * prompts are derived from those recorded requests.
 */
#include "scripted_processes.h"

#include <nlohmann/json.hpp>

namespace lumra::test {

// The returned functions capture this object by pointer, so it must stay alive and in place as
// long as they are used.
app::HostProcesses ScriptedProcesses::processes() {
    app::HostProcesses processes;
    processes.run = [this](const app::CommandRequest& request) -> Result<app::CommandOutput> {
        requests.push_back(request);
        const auto run = next(request.program);
        std::string out;
        for (const auto& line : run.lines) out += line + "\n";
        return app::CommandOutput{run.code, out, "", false};
    };
    processes.start = [this](const app::CommandRequest& request, app::OutputHandlers handlers) -> Result<int> {
        requests.push_back(request);
        // Runs before the queue is read, so the callback can still add the run that this start
        // will take.
        if (onStart) onStart(request);
        const auto run = next(request.program);
        // The views point into the local run and are valid only until this function returns; a
        // handler that keeps lines must copy them.
        std::vector<std::string_view> views(run.lines.begin(), run.lines.end());
        handlers.lines(app::OutputStream::Stdout, views);
        // The exit is reported before start returns, so the caller's exit handler runs before the
        // caller has the process id.
        handlers.exit(run.code);
        return 4242;
    };
    processes.kill = [](int) {};
    return processes;
}

std::vector<std::string> ScriptedProcesses::prompts() const {
    std::vector<std::string> prompts;
    for (const auto& request : requests) {
        if (request.program == "claude") prompts.push_back(request.stdinText.value_or(""));
    }
    return prompts;
}

ScriptedRun ScriptedProcesses::next(const std::string& program) {
    // Any program other than npm draws from the claude queue.
    auto& queue = program == "npm" ? npm : claude;
    // An empty queue gives a failed run with an explaining line, so one call too many shows up in
    // the test's output.
    if (queue.empty()) return {1, {"no scripted run of " + program + " left"}};
    auto run = queue.front();
    queue.pop_front();
    return run;
}

// A failed run has an empty result text but still carries its cost.
std::string streamedResult(bool ok, double cost) {
    return nlohmann::json{{"type", "result"},
                          {"subtype", ok ? "success" : "error_during_execution"},
                          {"is_error", !ok},
                          {"result", ok ? "Fixed it." : ""},
                          {"total_cost_usd", cost}}
        .dump();
}

std::string reviewAnswer(const std::string& text) {
    return nlohmann::json{{"type", "result"}, {"result", text}, {"total_cost_usd", 0.3}, {"num_turns", 4}}.dump();
}

}  // namespace lumra::test
