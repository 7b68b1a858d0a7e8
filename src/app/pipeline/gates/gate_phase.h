#pragma once

#include <cstdint>

#include "app/pipeline/pipeline_state.h"

namespace lumra::app {

// Where a gate stands, as the build screens show it.
enum class GatePhase {
    Testing,    // building and testing the product with npm
    Healing,    // an agent repairs what a gate found
    Reviewing,  // the other model reviews the code
};

// The pipeline state for a gate phase: the status and its activity line;
// a repair also starts its own clock and an empty build log, so the details
// list shows the repair only. `nowMs` is the wall time in milliseconds.
void enterGatePhase(PipelineState& state, GatePhase phase, std::int64_t nowMs);

}  // namespace lumra::app
