/*
 * Gives the sign-in state its three outward forms: a snapshot for the page, a small record for the
 * disk and the data cloud requests work from. The setters each change one member through the base
 * store's update(), and none of them adjusts another, so a new token leaves `mode` as it was.
 */
#include "app/session/session_store.h"

#include "app/cloud/auth_mode.h"

namespace lumra::app {
namespace {

std::optional<std::string> presentOrNone(std::optional<std::string> secret) {
    if (!isPresent(secret)) return std::nullopt;
    return secret;
}

}  // namespace

// `authReady` is no member of the state; it is worked out for each snapshot from the same
// SessionData the cloud requests use.
Json toJson(const SessionState& state) {
    return {{"mode", authModeName(state.mode)},
            {"hasLumraToken", isPresent(state.lumraToken)},
            {"hasAnthropicKey", isPresent(state.anthropicKey)},
            {"managedAi", state.managedAi},
            {"ecosystem", state.ecosystem},
            {"authHydrated", state.authHydrated},
            {"authReady", isAuthReady(sessionData(state))}};
}

Json persistedJson(const SessionState& state) {
    return {{"mode", authModeName(state.mode)}, {"managedAi", state.managedAi}};
}

// A missing `mode`, one that is not text or a name authModeNamed() does not know leaves the
// state's current mode.
void mergeJson(const Json& stored, SessionState& state) {
    if (auto mode = stored.find("mode"); mode != stored.end() && mode->is_string()) {
        if (auto named = authModeNamed(mode->get_ref<const std::string&>())) state.mode = *named;
    }
    readMember(stored, "managedAi", state.managedAi);
}

SessionData sessionData(const SessionState& state) {
    return {state.mode, state.lumraToken, state.anthropicKey, CloudConfig{state.managedAi, state.ecosystem}};
}

// No migration function is given, unlike in TeardownQueue.
SessionStore::SessionStore(KeyValueStore& database)
    : PersistedStore(database, {std::string(kKey), kVersion, nullptr}) {}

Status SessionStore::setMode(AuthMode mode) {
    return update([mode](SessionState& state) { state.mode = mode; });
}

Status SessionStore::setLumraToken(std::optional<std::string> token) {
    // The change moves from the captured token, so it can be applied only once.
    return update([&token](SessionState& state) { state.lumraToken = presentOrNone(std::move(token)); });
}

Status SessionStore::setAnthropicKey(std::optional<std::string> key) {
    return update([&key](SessionState& state) { state.anthropicKey = presentOrNone(std::move(key)); });
}

Status SessionStore::setManagedAi(bool managedAi) {
    return update([managedAi](SessionState& state) { state.managedAi = managedAi; });
}

Status SessionStore::setEcosystem(bool ecosystem) {
    return update([ecosystem](SessionState& state) { state.ecosystem = ecosystem; });
}

}  // namespace lumra::app
