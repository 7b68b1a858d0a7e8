#include "app/account/usage_policy_store.h"

namespace lumra::app {

Json toJson(const UsagePolicyState& state) {
    return {{"acceptedVersion", orNull(state.acceptedVersion)},
            {"accepted", state.acceptedVersion == kCurrentPolicyVersion}};
}

Json persistedJson(const UsagePolicyState& state) { return {{"acceptedVersion", orNull(state.acceptedVersion)}}; }

void mergeJson(const Json& stored, UsagePolicyState& state) { readMember(stored, "acceptedVersion", state.acceptedVersion); }

UsagePolicyStore::UsagePolicyStore(KeyValueStore& database)
    : PersistedStore(database, {std::string(kKey), kVersion, nullptr}) {}

Status UsagePolicyStore::accept() {
    return update([](UsagePolicyState& state) { state.acceptedVersion = std::string(kCurrentPolicyVersion); });
}

bool UsagePolicyStore::accepted() const { return get().acceptedVersion == kCurrentPolicyVersion; }

}  // namespace lumra::app
