#include "app/build/pipeline/pipeline_start.h"

#include "app/build/pipeline/build_budget.h"

namespace lumra::app {

PipelineState initialPipelineState(const ResumeSnapshot& snapshot) {
    auto restored = snapshot.read();
    if (!restored) return {};
    PipelineState state = std::move(*restored);
    state.phaseMode = "build";
    if (state.scaffoldPartial && !withinBudget(state.scaffoldCostUsd, state.scaffoldPasses, state.buildQuality)) {
        // The record is not deleted here. A first build has no registry
        // record yet, so the snapshot is the only trace of its folder and of
        // a backend that may already run for its client id; the user's "Start
        // over" removes it.
        state.status = "error";
        state.error = "claude-budget-reached";
    } else {
        state.status = "interrupted";
    }
    return state;
}

}  // namespace lumra::app
