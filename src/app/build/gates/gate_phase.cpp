/*
 * Moves the pipeline state into a gate phase, setting the status and the matching activity line
 * together so that the screen never shows one without the other.
 */
#include "app/build/gates/gate_phase.h"

#include "app/build/activity.h"

namespace lumra::app {

void enterGatePhase(PipelineState& state, GatePhase phase, std::int64_t nowMs) {
    switch (phase) {
    case GatePhase::Testing:
        state.status = "testing";
        state.buildActivityKey = std::string(activityKeyName(ActivityKey::Test));
        return;
    case GatePhase::Healing:
        state.status = "healing";
        state.buildActivityKey = std::string(activityKeyName(ActivityKey::Heal));
        // Healing alone restarts the clock and empties the log.
        state.buildStartedAt = nowMs;
        state.buildLog = BuildLog{};
        return;
    case GatePhase::Reviewing:
        state.status = "reviewing";
        state.buildActivityKey = std::string(activityKeyName(ActivityKey::Review));
        return;
    }
}

}  // namespace lumra::app
