#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/pipeline/gates/gate_run.h"
#include "app/pipeline/gates/review_prompt.h"
#include "app/pipeline/gates/review_verdict.h"
#include "app/pipeline/gates/smoke_test.h"

namespace lumra::app {

// One read-only review of the product folder by the other model than
// `productModel` (the one that built it), answered as a verdict. `stop` ends
// the review's agent at once.
ReviewReport runReview(AgentRunner& runner, std::string_view spec, const std::filesystem::path& folder,
                       std::string_view language, const ReviewTraits& traits,
                       const std::optional<std::string>& productModel, std::stop_token stop = {});

struct ReviewGateOutcome {
    ReviewReport review;  // the last review
    SmokeResult smoke;    // the last smoke test
    double repairCostUsd = 0;  // the repairs only; reviews are not counted
};

// The review gate: a review, and when it finds issues (of any severity) one
// repair round: a repair run with the review's summary, the test gate again
// (its result replaces `smokeSoFar`), and a second review. A repair run that
// fails keeps the first review. None when the caller stopped or is no longer
// current.
std::optional<ReviewGateOutcome> reviewAndRepair(const GateRun& gate, std::string_view spec,
                                                 const ReviewTraits& traits, SmokeResult smokeSoFar);

}  // namespace lumra::app
