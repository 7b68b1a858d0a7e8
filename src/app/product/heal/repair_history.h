#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/key_value_store.h"
#include "app/pipeline/pipeline_state.h"
#include "common/result.h"

namespace lumra::app {

// The repairs of a product's live errors that are remembered: the newest.
inline constexpr std::size_t kRepairHistoryLength = 20;

// One repair that ran: when it ended (milliseconds since the epoch), the
// flow it answered (as the repair named it, never the visitors' text), how
// it ended, and whether the automatic loop started it rather than the user.
struct RepairRecord {
    std::int64_t atMs = 0;
    std::string flow;
    HealOutcome outcome = HealOutcome::Failed;
    bool automatic = false;
    bool operator==(const RepairRecord&) const = default;
};

// The repairs a product has had, kept across restarts under
// "lumra.heal.history." + the product id as a JSON list of {at, flow,
// outcome, automatic}, newest first and at most kRepairHistoryLength long.
// Unreadable data reads as no repairs, and a malformed entry is skipped.
// One object for the program, so that two repairs ending together both stay.
class RepairHistory {
public:
    explicit RepairHistory(KeyValueStore& database);

    std::vector<RepairRecord> of(std::string_view productId) const;
    Status add(std::string_view productId, const RepairRecord& record);

private:
    KeyValueStore& database_;
    mutable std::mutex mutex_;
};

}  // namespace lumra::app
