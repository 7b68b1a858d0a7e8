#pragma once

#include <optional>
#include <string>

namespace lumra::app {

// How the agent's AI work is paid: the user's own Anthropic key, the cloud
// account, or whatever sign-in the agent already has on this machine.
enum class AuthMode { Local, Byok, Lumra };

// What the cloud service currently offers, from its public configuration.
struct CloudConfig {
    bool managedAi = false;
    bool ecosystem = false;
};

// The parts of the sign-in state that the cloud client reads. The token and
// the key are secrets: nothing here is ever written to a log or an error.
struct SessionData {
    AuthMode mode = AuthMode::Local;
    std::optional<std::string> lumraToken;
    std::optional<std::string> anthropicKey;
    CloudConfig cloud;
};

// An empty credential counts as none.
inline bool isPresent(const std::optional<std::string>& secret) { return secret && !secret->empty(); }

}  // namespace lumra::app
