#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/cloud/session_data.h"
#include "app/foundation/persisted_store.h"

namespace lumra::app {

// The sign-in state: how the agent's AI work is paid and with which
// credentials. The token and the key live in memory only; the host's
// credential vault is where they are kept between runs.
struct SessionState {
    AuthMode mode = AuthMode::Local;
    std::optional<std::string> lumraToken;
    std::optional<std::string> anthropicKey;
    bool managedAi = false;     // the cloud service currently offers managed AI
    bool ecosystem = false;     // the cloud service's network features are on
    bool authHydrated = false;  // the credentials were read from the vault in this run

    bool operator==(const SessionState&) const = default;
};

// The view's snapshot. It tells whether a token and a key are present but
// never carries them: the page has no use for the secrets themselves.
Json toJson(const SessionState& state);
// Only `mode` and `managedAi` are written, so a restart can decide early
// before the vault has been read.
Json persistedJson(const SessionState& state);
void mergeJson(const Json& stored, SessionState& state);

// What the cloud requests read from the sign-in state.
SessionData sessionData(const SessionState& state);

// The sign-in state, kept under "lumra.auth" at version 1.
class SessionStore : public PersistedStore<SessionState> {
public:
    static constexpr std::string_view kKey = "lumra.auth";
    static constexpr int kVersion = 1;

    explicit SessionStore(KeyValueStore& database);

    Status setMode(AuthMode mode);
    // None, or an empty text, clears the credential.
    Status setLumraToken(std::optional<std::string> token);
    Status setAnthropicKey(std::optional<std::string> key);
    Status setManagedAi(bool managedAi);
    Status setEcosystem(bool ecosystem);
};

}  // namespace lumra::app
