#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "app/pipeline/pipeline_state.h"

namespace lumra::app {

// One run of the pipeline: an idea's specification, a build, or a change.
// Reset, Stop, opening a product and every newer run move the pipeline's
// `runId` on, and the program's end asks every run to stop; from then on the
// run is no longer current and whatever it finds later is dropped. Every
// write a run makes after a blocking step (a program, a request, a wait) goes
// through update(), so the check and the write cannot be split.
class PipelineRun {
public:
    PipelineRun() = default;
    PipelineRun(PipelineStore& pipeline, std::uint64_t id, std::stop_token stop)
        : pipeline_(&pipeline), id_(id), stop_(std::move(stop)) {}

    std::uint64_t id() const { return id_; }
    // Requested on Stop, on a newer run and at the program's end; it also
    // ends the programs the run started.
    const std::stop_token& stop() const { return stop_; }

    // Still the same run: nobody asked it to stop and no other run began.
    bool current() const;

    // Applies `change` to the pipeline only while the run is current, in one
    // store update; answers whether it did.
    bool update(const std::function<void(PipelineState&)>& change) const;

private:
    PipelineStore* pipeline_ = nullptr;
    std::uint64_t id_ = 0;
    std::stop_token stop_;
};

}  // namespace lumra::app
