#pragma once

#include "app/pipeline/resume_snapshot.h"
#include "app/pipeline/pipeline_state.h"

namespace lumra::app {

// The state the pipeline store is created with. Without a recorded build it is
// the empty idea screen. A recorded build is offered again as "interrupted"
// with everything it had recorded, unless its last build pass stopped
// unfinished and the budget is spent: then it starts as the error
// "claude-budget-reached", still carrying its idea, specification, folder and
// client id. The record is kept in both cases.
PipelineState initialPipelineState(const ResumeSnapshot& snapshot);

}  // namespace lumra::app
