/*
 * Maps each gate phase to the status and activity shown for it, changing the given state in place.
 */
#include "app/pipeline/gates/gate_phase.h"

#include "app/agent/activity.h"

namespace lumra::app {

void enterGatePhase(PipelineState& state, GatePhase phase, std::int64_t nowMs) {
    switch (phase) {
    case GatePhase::Testing:
        state.status = PipelineStatus::Testing;
        state.buildActivityKey = ActivityKey::Test;
        return;
    case GatePhase::Healing:
        state.status = PipelineStatus::Healing;
        state.buildActivityKey = ActivityKey::Heal;
        // Only healing restarts the clock and empties the log; testing and reviewing keep both as
        // they were, so `nowMs` is unused there.
        state.buildStartedAt = nowMs;
        state.buildLog = BuildLog{};
        return;
    case GatePhase::Reviewing:
        state.status = PipelineStatus::Reviewing;
        state.buildActivityKey = ActivityKey::Review;
        return;
    }
}

}  // namespace lumra::app
