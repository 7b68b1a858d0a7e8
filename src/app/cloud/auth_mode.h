#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/cloud/session_data.h"

namespace lumra::app {

// "local", "byok" or "lumra".
std::string_view authModeName(AuthMode mode);
// The mode named `name`, or none for any other text.
std::optional<AuthMode> authModeNamed(std::string_view name);

// The mode that the stored credentials give: a key wins over a token.
AuthMode deriveMode(const std::optional<std::string>& anthropicKey, const std::optional<std::string>& lumraToken);

// Whether an agent run may start with this sign-in state.
bool isAuthReady(const SessionData& session);

}  // namespace lumra::app
