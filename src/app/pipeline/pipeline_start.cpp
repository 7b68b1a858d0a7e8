#include "app/pipeline/pipeline_start.h"

#include "app/pipeline/build_budget.h"

namespace lumra::app {

PipelineState initialPipelineState(const ResumeSnapshot& snapshot) {
    auto restored = snapshot.read();
    if (!restored) return {};
    PipelineState state = std::move(*restored);
    state.phaseMode = PhaseMode::Build;
    if (state.scaffoldPartial && !withinBudget(state.scaffoldCostUsd, state.scaffoldPasses, state.buildQuality)) {
        // The record is not deleted here. A first build has no registry
        // record yet, so the snapshot is the only trace of its folder and of
        // a backend that may already run for its client id; the user's "Start
        // over" removes it.
        state.status = PipelineStatus::Error;
        state.error = "claude-budget-reached";
    } else {
        state.status = PipelineStatus::Interrupted;
    }
    return state;
}

}  // namespace lumra::app
