#pragma once

#include <optional>
#include <string>

#include "app/pipeline/pipeline_state.h"
#include "app/agent/run_result.h"

namespace lumra::app {

// The review as the gate reads it: the result the product keeps, and how
// many problems the reviewer counted (when it gave a number).
struct ReviewReport {
    ReviewResult result;
    std::optional<double> count;
    bool operator==(const ReviewReport&) const = default;
};

// How many characters of an answer without a verdict become the summary.
inline constexpr std::size_t kUnparsedSummaryLength = 300;

// Reads the reviewer's answer. A failed run is "unknown" with no severity.
// Otherwise the last {...} without nested braces that parses to an object
// with a "verdict" decides: "clean" (severity "none"), "issues" (severity
// "critical", "low", else "high") or "unknown"; without one the verdict is
// "unknown" and the summary the answer's first characters.
ReviewReport parseReviewVerdict(const RunResult& run);

}  // namespace lumra::app
