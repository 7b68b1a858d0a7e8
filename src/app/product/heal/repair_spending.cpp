/*
 * Adds up what a product's repairs cost over a sliding 24-hour window, from a JSON list in the
 * key-value store. Both methods read through recentOf, which leaves out malformed and expired
 * entries; because add writes the filtered list back, old entries are pruned without a separate
 * step. The caller passes in the time, and one mutex keeps a read and the write that follows it
 * together.
 */
#include "app/product/heal/repair_spending.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lumra::app {

namespace {

struct Spent {
    std::int64_t at = 0;
    double usd = 0;
};

std::string keyOf(std::string_view productId) { return "lumra.heal.spent." + std::string(productId); }

// The readable entries within the 24 hours before `nowMs`.
std::vector<Spent> recentOf(const KeyValueStore& database, std::string_view productId, std::int64_t nowMs) {
    std::vector<Spent> entries;
    const auto stored = database.get(keyOf(productId));
    if (!stored.ok() || !stored.value()) return entries;
    const auto list = nlohmann::json::parse(*stored.value(), nullptr, false);
    if (!list.is_array()) return entries;
    for (const auto& entry : list) {
        if (!entry.is_object()) continue;
        const auto at = entry.find("at");
        const auto usd = entry.find("usd");
        if (at == entry.end() || !at->is_number_integer() || usd == entry.end() || !usd->is_number()) continue;
        const Spent spent{at->get<std::int64_t>(), usd->get<double>()};
        if (!std::isfinite(spent.usd) || spent.usd < 0) continue;
        // The bound is exclusive: with nowMs at 100,000,000 an entry at 13,600,000 is exactly
        // 86,400,000 ms old and no longer counts, while 13,600,001 does.
        if (spent.at > nowMs - kRepairSpendingWindowMs) entries.push_back(spent);
    }
    return entries;
}

}  // namespace

RepairSpending::RepairSpending(KeyValueStore& database) : database_(database) {}

double RepairSpending::lastDayUsd(std::string_view productId, std::int64_t nowMs) const {
    std::lock_guard lock(mutex_);
    double total = 0;
    for (const auto& spent : recentOf(database_, productId, nowMs)) total += spent.usd;
    return total;
}

Status RepairSpending::add(std::string_view productId, std::int64_t nowMs, double usd) {
    std::lock_guard lock(mutex_);
    auto entries = recentOf(database_, productId, nowMs);
    // A cost that is negative or not finite is stored as 0: JSON has no NaN, and recentOf would
    // skip a negative entry.
    entries.push_back({nowMs, std::isfinite(usd) && usd > 0 ? usd : 0});
    auto list = nlohmann::json::array();
    for (const auto& spent : entries) list.push_back({{"at", spent.at}, {"usd", spent.usd}});
    return database_.set(keyOf(productId), list.dump());
}

}  // namespace lumra::app
