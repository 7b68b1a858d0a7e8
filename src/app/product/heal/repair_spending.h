#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "app/foundation/key_value_store.h"
#include "common/result.h"

namespace lumra::app {

// What one repair of live errors may spend (its change run, the
// stronger-model retry and the repairs of its checks together), and what a
// product's repairs may spend in 24 hours before no further one starts.
inline constexpr double kRepairCapUsd = 3.0;
inline constexpr double kDailyRepairCapUsd = 10.0;
inline constexpr std::int64_t kRepairSpendingWindowMs = 24LL * 60 * 60 * 1000;

// The costs of a product's repairs over the last 24 hours, kept across
// restarts under "lumra.heal.spent." + the product id as a JSON list of
// {at, usd} (milliseconds since the epoch, dollars). Unreadable or malformed
// data counts as nothing spent; older entries are dropped when one is added.
class RepairSpending {
public:
    explicit RepairSpending(KeyValueStore& database);

    double lastDayUsd(std::string_view productId, std::int64_t nowMs) const;
    Status add(std::string_view productId, std::int64_t nowMs, double usd);

private:
    KeyValueStore& database_;
    mutable std::mutex mutex_;
};

}  // namespace lumra::app
