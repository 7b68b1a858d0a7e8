#include "app/agent/loop_telemetry_record.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumra::app {
namespace {

TEST(LoopTelemetryRecord, DurationsFallIntoTheirBuckets) {
    const struct {
        double ms;
        const char* bucket;
    } cases[] = {
        {0, "lt1m"},          {59'999, "lt1m"},
        {60'000, "1to5m"},    {299'999, "1to5m"},
        {300'000, "5to15m"},  {899'999, "5to15m"},
        {900'000, "gt15m"},   {std::numeric_limits<double>::infinity(), "lt1m"},
        {std::numeric_limits<double>::quiet_NaN(), "lt1m"},
    };
    for (const auto& c : cases) EXPECT_EQ(durationBucket(c.ms), c.bucket) << c.ms;
}

TEST(LoopTelemetryRecord, CarriesCountersAndNoContent) {
    const auto record = loopTelemetryRecord({"loop", -12345, 6}, 3, 125'000, "scaffold");
    EXPECT_EQ(record, (nlohmann::json{{"reason", "loop"},
                                      {"fp", -12345},
                                      {"repeatCount", 6},
                                      {"passes", 3},
                                      {"durationBucket", "1to5m"},
                                      {"phase", "scaffold"}}));
}

}  // namespace
}  // namespace lumra::app
