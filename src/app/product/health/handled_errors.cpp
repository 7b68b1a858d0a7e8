#include "app/product/health/handled_errors.h"

#include <nlohmann/json.hpp>

namespace lumra::app {

namespace {
std::string keyOf(std::string_view id) { return "lumra.heal.handled." + std::string(id); }
}  // namespace

HandledErrors::HandledErrors(KeyValueStore& database) : database_(database) {}

std::set<std::string, std::less<>> HandledErrors::of(std::string_view productId) const {
    std::lock_guard lock(mutex_);
    std::set<std::string, std::less<>> keys;
    const auto stored = database_.get(keyOf(productId));
    if (!stored.ok() || !stored.value()) return keys;
    const auto list = nlohmann::json::parse(*stored.value(), nullptr, false);
    if (!list.is_array()) return keys;
    for (const auto& entry : list)
        if (entry.is_string()) keys.insert(entry.get<std::string>());
    return keys;
}

Status HandledErrors::add(std::string_view productId, const std::vector<std::string>& keys) {
    auto known = of(productId);
    std::lock_guard lock(mutex_);
    bool added = false;
    for (const auto& key : keys) added = known.insert(key).second || added;
    if (!added) return {};
    return database_.set(keyOf(productId), nlohmann::json(known).dump());
}

}  // namespace lumra::app
