#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/foundation/persisted_store.h"

namespace lumra::app {

// The version of the usage policy a user must have accepted to use Lumra. A
// new version shows the acceptance screen again.
inline constexpr std::string_view kCurrentPolicyVersion = "2026-06-04";

struct UsagePolicyState {
    std::optional<std::string> acceptedVersion;  // none until accepted
    bool operator==(const UsagePolicyState&) const = default;
};

// The view's snapshot: the record and whether it is the current policy's
// acceptance (the view shows the policy screen until it is).
Json toJson(const UsagePolicyState& state);
// What the record stores: the accepted version only.
Json persistedJson(const UsagePolicyState& state);
void mergeJson(const Json& stored, UsagePolicyState& state);

// Which usage policy the user accepted, kept under "lumra.aup" at version 1.
class UsagePolicyStore : public PersistedStore<UsagePolicyState> {
public:
    static constexpr std::string_view kKey = "lumra.aup";
    static constexpr int kVersion = 1;

    explicit UsagePolicyStore(KeyValueStore& database);

    // Records that the current policy was accepted.
    Status accept();
    // True only when the accepted version is exactly the current one.
    bool accepted() const;
};

}  // namespace lumra::app
