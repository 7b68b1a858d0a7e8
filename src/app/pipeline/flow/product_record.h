#pragma once

#include <cstdint>
#include <string>

#include "app/pipeline/pipeline_state.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// The registry record of the build in `state`: its id, idea, folder and
// traits, with the final specification (and the features it lists), the
// total cost and the creation time. The checks' results are the caller's.
ProjectRecord productRecordOf(const PipelineState& state, const std::string& spec, double costUsd,
                              std::int64_t nowMs);

}  // namespace lumra::app
