/*
 * Derives the error screen's choices from the pipeline state and the error kind without changing
 * the state. It first decides whether the run can resume at all, then picks at most one lane, a
 * change before a build.
 */
#include "app/pipeline/error_choices.h"

namespace lumra::app {

ErrorChoices errorChoices(const PipelineState& state, ErrorKind kind) {
    const bool saved = state.currentProjectId.has_value();
    // A setting must change first after a config problem, and a spent budget
    // would only stop again.
    const bool resumable = kind != ErrorKind::Config && state.error != "claude-budget-reached" && state.projectDir;
    // The last change counts only if it belongs to the open folder. The dereference is reached
    // only when resumable holds, which includes a set projectDir.
    const bool changeLane = resumable && state.runLane == PhaseMode::Iterate && state.lastIterate &&
                            state.lastIterate->projectDir == *state.projectDir;
    const bool buildLane =
        resumable && !changeLane && !saved && state.phaseMode == PhaseMode::Build && state.spec;

    ErrorChoices choices;
    choices.heading = state.error == "claude-max-turns" ? "build.error.incompleteHeading" : "build.error.heading";
    if (buildLane || changeLane) {
        choices.resumeLane = changeLane ? PhaseMode::Iterate : PhaseMode::Build;
        choices.hint = "build.error.resumeHint";
    }
    if (saved) choices.backToProduct = ButtonRank::Primary;
    // For example, an unsaved resumable build offers "restart", while a transient failure without
    // a lane offers "retry".
    choices.resetLabel =
        buildLane || saved || kind == ErrorKind::Config ? "build.error.restart" : "build.error.retry";
    choices.testConnection = kind == ErrorKind::Transient;
    return choices;
}

}  // namespace lumra::app
