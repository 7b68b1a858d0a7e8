/*
 * Remembers per product which error keys need no further attention, as a JSON list in the
 * key-value store. of() returns the list as a set that repairPlan can test against, and add()
 * appends to it; both take the mutex, so one addition's read and write are not interleaved with
 * another's.
 */
#include "app/product/health/handled_errors.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace lumra::app {
namespace {

std::string handledKey(std::string_view productId) { return "lumra.heal.handled." + std::string(productId); }

// The stored keys in their stored order; anything unreadable is none, and
// entries that are not text are left out.
std::vector<std::string> storedKeys(const KeyValueStore& database, std::string_view productId) {
    std::vector<std::string> keys;
    const auto stored = database.get(handledKey(productId));
    if (!stored.ok() || !stored.value()) return keys;
    const auto list = nlohmann::json::parse(*stored.value(), nullptr, false);
    if (!list.is_array()) return keys;
    for (const auto& entry : list)
        if (entry.is_string()) keys.push_back(entry.get<std::string>());
    return keys;
}

}  // namespace

HandledErrors::HandledErrors(KeyValueStore& database) : database_(database) {}

std::set<std::string, std::less<>> HandledErrors::of(std::string_view productId) const {
    std::lock_guard lock(mutex_);
    const auto keys = storedKeys(database_, productId);
    return {keys.begin(), keys.end()};
}

Status HandledErrors::add(std::string_view productId, const std::vector<std::string>& keys) {
    std::lock_guard lock(mutex_);
    auto stored = storedKeys(database_, productId);
    bool grew = false;
    for (const auto& key : keys) {
        // The search covers keys appended in this same call: with [a] stored, adding b, a, b
        // writes [a, b].
        if (std::ranges::find(stored, key) != stored.end()) continue;
        stored.push_back(key);
        grew = true;
    }
    if (!grew) return success();
    return database_.set(handledKey(productId), nlohmann::json(stored).dump());
}

}  // namespace lumra::app
