#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "app/agent/agent_runner.h"
#include "app/agent/spending_cap.h"
#include "app/pipeline/gates/gate_phase.h"
#include "app/pipeline/gates/smoke_test.h"
#include "app/pipeline/pipeline_run.h"
#include "app/foundation/host_processes.h"

namespace lumra::app {

// What the caller of a gate hands in to follow it and to end it early.
struct GateHooks {
    // The build or change the gate checks. It is asked after every blocking
    // step; once it is no longer current the gate ends at once and its
    // result is dropped. Its stop also ends a running npm command and agent.
    PipelineRun run;
    // Called as the gate moves on; the caller updates its store (see
    // enterGatePhase) through the run.
    std::function<void(GatePhase)> enterPhase;
    // Every output line of the repair runs, and the process id of each one
    // (so the caller can end it).
    ProgressHandler onProgress;
    std::function<void(int pid)> onAgentStarted;
    // The limit the repair runs share with the work that called the gate,
    // when it has one: once it is reached no further repair starts.
    SpendingCap* spending = nullptr;

    bool current() const { return run.current(); }
    // Gives a repair run what is left of the limit; false when it must not
    // start.
    bool mayRepair(AgentRunOptions& repair) const { return !spending || spending->bound(repair); }
    void spent(double usd) const {
        if (spending) spending->spend(usd);
    }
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
