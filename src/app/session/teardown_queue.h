#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/persisted_store.h"

namespace lumra::app {

// Products whose cloud backend must still be deleted, and how often a delete
// has failed for each.
struct TeardownQueueState {
    std::vector<std::string> pending;              // client ids in the order they were queued, no duplicates
    std::map<std::string, std::int64_t> attempts;  // client id -> failed delete attempts so far

    bool operator==(const TeardownQueueState&) const = default;
};

Json toJson(const TeardownQueueState& state);
// Keeps the text entries of `pending` once each and the non-negative whole
// counts of `attempts`; anything else in the record is passed over.
void mergeJson(const Json& stored, TeardownQueueState& state);

// Carries a queue stored at an older version over: its `pending` and
// `attempts`, or empty ones. None for a version newer than this build knows.
std::optional<Json> migrateTeardownQueue(Json state, int storedVersion);

// The queue of cloud backends still to delete, kept under
// "lumra.teardownQueue" at version 2.
class TeardownQueue : public PersistedStore<TeardownQueueState> {
public:
    static constexpr std::string_view kKey = "lumra.teardownQueue";
    static constexpr int kVersion = 2;

    explicit TeardownQueue(KeyValueStore& database);

    // Appends `clientId` unless it is already queued.
    Status queue(std::string_view clientId);
    // Removes `clientId` and forgets its failed attempts.
    Status dequeue(std::string_view clientId);
    // Counts one more failed attempt for `clientId`; answers the new count.
    std::int64_t recordAttempt(std::string_view clientId);
};

}  // namespace lumra::app
