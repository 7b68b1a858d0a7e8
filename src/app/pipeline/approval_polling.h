#pragma once

#include <chrono>
#include <stop_token>
#include <string>

#include "app/pipeline/decisions_client.h"
#include "app/pipeline/pipeline_state.h"
#include "common/clock.h"

namespace lumra::app {

inline constexpr std::chrono::milliseconds kApprovalPollInterval{3000};

// How a poll of a remote approval ended.
enum class ApprovalOutcome {
    Approved,   // the phone approved: the caller starts the build
    Rejected,   // the phone rejected: the caller resets the pipeline
    Cancelled,  // the decision was withdrawn: nothing more to do
    Ended,      // stopped, or the decision is no longer the pipeline's own
};

// Asks the service for decision `decisionId` every kApprovalPollInterval on
// `clock`, until the phone has answered. Pending and unknown answers keep it
// going. After every wait and every answer it checks that it was not stopped
// and that `decisionId` is still the pipeline's `decisionClientId`; if not it
// ends at once, so a late answer for a withdrawn decision does nothing. It
// never changes the pipeline itself: acting on the outcome is the caller's
// step. A stop request cuts a wait short; a request under way is awaited (it
// is time-bound).
ApprovalOutcome pollRemoteApproval(const PipelineStore& pipeline, const DecisionsClient& decisions,
                                   const std::string& decisionId, std::stop_token stop, const Clock& clock);

}  // namespace lumra::app
