#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/foundation/key_value_store.h"
#include "common/result.h"

namespace lumra::app {

// The error keys of a product that were repaired or declined, so they are
// never offered or repaired again: "lumra.heal.handled." + the product id, a
// JSON list of strings that only grows. Unreadable or malformed data counts
// as an empty set. One object serves the program, so two additions never
// lose each other's keys.
class HandledErrors {
public:
    explicit HandledErrors(KeyValueStore& database);

    std::set<std::string, std::less<>> of(std::string_view productId) const;
    // Adds the keys to what is stored (stored again only when something is new).
    Status add(std::string_view productId, const std::vector<std::string>& keys);

private:
    KeyValueStore& database_;
    mutable std::mutex mutex_;
};

}  // namespace lumra::app
