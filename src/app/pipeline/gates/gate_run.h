#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "app/agent/agent_runner.h"
#include "app/pipeline/gates/gate_phase.h"
#include "app/pipeline/gates/smoke_test.h"
#include "app/foundation/host_processes.h"

namespace lumra::app {

// What the caller of a gate hands in to follow it and to end it early.
struct GateHooks {
    // The caller's staleness check (its build or change is still the current
    // one), asked after every blocking step; false ends the gate at once and
    // its result is dropped.
    std::function<bool()> stillCurrent;
    // The user's Stop: also ends a running npm command or agent run (the
    // review, a repair) with everything it started.
    std::stop_token stop;
    // Called as the gate moves on; the caller updates its store (see
    // enterGatePhase), checking there that it is still current.
    std::function<void(GatePhase)> enterPhase;
    // Every output line of the repair runs, and the process id of each one
    // (so the caller can end it).
    ProgressHandler onProgress;
    std::function<void(int pid)> onAgentStarted;

    bool current() const { return !stop.stop_requested() && (!stillCurrent || stillCurrent()); }
    void enter(GatePhase phase) const {
        if (enterPhase) enterPhase(phase);
    }
};

// One product's pass through the gates.
struct GateRun {
    AgentRunner& runner;
    HostProcesses processes;  // npm runs
    std::filesystem::path folder;
    std::string language;  // "tr" or "en": the prompts' language
    std::optional<std::string> productModel;  // the model that built the product
    GateHooks hooks;
    SmokeTimeLimits limits;
};

}  // namespace lumra::app
