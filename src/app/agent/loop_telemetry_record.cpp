/*
 * Turns a detected loop into a flat JSON object for reporting, with the duration reduced to a
 * coarse bucket.
 */
#include "app/agent/loop_telemetry_record.h"

#include <algorithm>
#include <cmath>

namespace lumra::app {

std::string_view durationBucket(double durationMs) {
    // NaN fails every `<` comparison and would fall through to "gt15m" without the first test.
    // Exact bounds go up: 60,000 gives "1to5m".
    if (!std::isfinite(durationMs) || durationMs < 60'000) return "lt1m";
    if (durationMs < 5 * 60'000) return "1to5m";
    if (durationMs < 15 * 60'000) return "5to15m";
    return "gt15m";
}

nlohmann::json loopTelemetryRecord(const LoopRecord& loop, int passes, double durationMs, std::string_view phase) {
    return {{"reason", loop.reason},
            {"fp", loop.fp},
            {"repeatCount", std::max(loop.repeatCount, 0)},
            {"passes", passes},
            {"durationBucket", durationBucket(durationMs)},
            {"phase", phase}};
}

}  // namespace lumra::app
