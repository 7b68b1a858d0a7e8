/*
 * Guards a run's writes: the stop token and run number are compared inside the store update that
 * applies the change.
 */
#include "app/pipeline/pipeline_run.h"

namespace lumra::app {

bool PipelineRun::current() const {
    // A default-made run has no pipeline and is never current.
    return pipeline_ && !stop_.stop_requested() && pipeline_->get().runId == id_;
}

bool PipelineRun::update(const std::function<void(PipelineState&)>& change) const {
    if (!pipeline_) return false;
    return pipeline_->update([&](PipelineState& state) {
        if (stop_.stop_requested() || state.runId != id_) return false;
        change(state);
        return true;
    });
}

}  // namespace lumra::app
