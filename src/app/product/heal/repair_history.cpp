/*
 * Keeps a short list of past repairs per product in the key-value store, as one JSON text under
 * one key. Reading goes through readOf, which keeps the entries that recordOf can convert; add
 * reads the list, puts the new record in front and writes it all back. The mutex covers that whole
 * read and write, since two overlapping additions would otherwise each save a list without the
 * other's record.
 */
#include "app/product/heal/repair_history.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "common/enum_names.h"

namespace lumra::app {

namespace {

std::string historyKeyOf(std::string_view productId) { return "lumra.heal.history." + std::string(productId); }

std::optional<RepairRecord> recordOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto at = entry.find("at");
    const auto flow = entry.find("flow");
    const auto outcome = entry.find("outcome");
    const auto automatic = entry.find("automatic");
    // Each find result is compared with end() before it is dereferenced. A fractional time such as
    // 12.5 is rejected.
    if (at == entry.end() || !at->is_number_integer() || flow == entry.end() || !flow->is_string() ||
        outcome == entry.end() || !outcome->is_string() || automatic == entry.end() || !automatic->is_boolean())
        return std::nullopt;
    const auto named = enumFromName<HealOutcome>(outcome->get<std::string>());
    if (!named) return std::nullopt;
    return RepairRecord{at->get<std::int64_t>(), flow->get<std::string>(), *named, automatic->get<bool>()};
}

std::vector<RepairRecord> readOf(const KeyValueStore& database, std::string_view productId) {
    std::vector<RepairRecord> records;
    const auto stored = database.get(historyKeyOf(productId));
    if (!stored.ok() || !stored.value()) return records;
    const auto list = nlohmann::json::parse(*stored.value(), nullptr, false);
    // Text that does not parse yields a discarded value, which is not an array either, so this one
    // test covers both.
    if (!list.is_array()) return records;
    for (const auto& entry : list)
        if (auto record = recordOf(entry); record && records.size() < kRepairHistoryLength)
            records.push_back(std::move(*record));
    return records;
}

}  // namespace

RepairHistory::RepairHistory(KeyValueStore& database) : database_(database) {}

std::vector<RepairRecord> RepairHistory::of(std::string_view productId) const {
    std::lock_guard lock(mutex_);
    return readOf(database_, productId);
}

Status RepairHistory::add(std::string_view productId, const RepairRecord& record) {
    std::lock_guard lock(mutex_);
    auto records = readOf(database_, productId);
    records.insert(records.begin(), record);
    // With 20 records stored the insert makes 21, and the resize drops the one added longest ago.
    if (records.size() > kRepairHistoryLength) records.resize(kRepairHistoryLength);
    auto list = nlohmann::json::array();
    for (const auto& kept : records)
        list.push_back({{"at", kept.atMs},
                        {"flow", kept.flow},
                        {"outcome", enumName(kept.outcome)},
                        {"automatic", kept.automatic}});
    return database_.set(historyKeyOf(productId), list.dump());
}

}  // namespace lumra::app
