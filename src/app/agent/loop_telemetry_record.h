#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "app/agent/run_result.h"

namespace lumra::app {

// How long a stuck build ran, in coarse steps: "lt1m" under a minute,
// "1to5m", "5to15m", else "gt15m". A duration that is not a finite number
// counts as "lt1m".
std::string_view durationBucket(double durationMs);

// What is reported about a stuck build: the loop's fingerprint and repeat
// count, the passes so far, the duration's bucket and the phase ("scaffold"
// for a first build, "iterate" for a change). No content of the product.
nlohmann::json loopTelemetryRecord(const LoopRecord& loop, int passes, double durationMs, std::string_view phase);

}  // namespace lumra::app
