/*
 * Keeps the backends awaiting deletion and their failure counts, and converts both to and from the
 * stored record. TeardownDrain works through a copy of `pending`, then calls dequeue() or
 * recordAttempt() as each delete turns out. The changes go through update(), while mergeJson() and
 * migrateTeardownQueue() deal with records that may be old or malformed.
 */
#include "app/session/teardown_queue.h"

#include <algorithm>

namespace lumra::app {

Json toJson(const TeardownQueueState& state) {
    // Starts as an object so that an empty map is written as {} and not null, which mergeJson()
    // would pass over.
    Json attempts = Json::object();
    for (const auto& [clientId, count] : state.attempts) attempts[clientId] = count;
    return {{"pending", state.pending}, {"attempts", attempts}};
}

// A member of the right type replaces the state's value, and one that is missing or of another
// type leaves it alone. A `pending` of ["a", "", 7, "a", "b"] becomes "a", "b".
void mergeJson(const Json& stored, TeardownQueueState& state) {
    if (auto pending = stored.find("pending"); pending != stored.end() && pending->is_array()) {
        state.pending.clear();
        for (const auto& entry : *pending) {
            if (!entry.is_string() || entry.get_ref<const std::string&>().empty()) continue;
            const auto& clientId = entry.get_ref<const std::string&>();
            if (std::find(state.pending.begin(), state.pending.end(), clientId) == state.pending.end())
                state.pending.push_back(clientId);
        }
    }
    if (auto attempts = stored.find("attempts"); attempts != stored.end() && attempts->is_object()) {
        state.attempts.clear();
        for (const auto& [clientId, count] : attempts->items()) {
            if (count.is_number_integer() && count.get<std::int64_t>() >= 0)
                state.attempts[clientId] = count.get<std::int64_t>();
        }
    }
}

std::optional<Json> migrateTeardownQueue(Json state, int storedVersion) {
    if (storedVersion > TeardownQueue::kVersion) return std::nullopt;
    // Built afresh, so other members of the old record are dropped. Only the outer types are
    // checked; mergeJson() is what filters the entries.
    Json migrated = {{"pending", Json::array()}, {"attempts", Json::object()}};
    if (auto pending = state.find("pending"); pending != state.end() && pending->is_array())
        migrated["pending"] = *pending;
    if (auto attempts = state.find("attempts"); attempts != state.end() && attempts->is_object())
        migrated["attempts"] = *attempts;
    return migrated;
}

TeardownQueue::TeardownQueue(KeyValueStore& database)
    : PersistedStore(database, {std::string(kKey), kVersion, migrateTeardownQueue}) {}

// An id queued again keeps both its place and its failure count.
Status TeardownQueue::queue(std::string_view clientId) {
    if (clientId.empty()) return fail("cannot queue a cloud backend for deletion without the product's client id");
    return update([clientId](TeardownQueueState& state) {
        if (std::find(state.pending.begin(), state.pending.end(), clientId) == state.pending.end())
            state.pending.emplace_back(clientId);
    });
}

Status TeardownQueue::dequeue(std::string_view clientId) {
    return update([clientId](TeardownQueueState& state) {
        // `clientId` is read again after this erase, so it must not view a string inside `state`.
        std::erase(state.pending, clientId);
        state.attempts.erase(std::string(clientId));
    });
}

// An id without a count starts from 0, so the first failure answers 1 and the eighth reaches
// kTeardownAttemptLimit. The id is not looked up in `pending`.
std::int64_t TeardownQueue::recordAttempt(std::string_view clientId) {
    std::int64_t count = 0;
    // A failed write keeps the count in memory, which is what the drain
    // compares against the limit; the store has already reported it.
    (void)update([clientId, &count](TeardownQueueState& state) { count = ++state.attempts[std::string(clientId)]; });
    return count;
}

}  // namespace lumra::app
