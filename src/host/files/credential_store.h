#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "platform/credential_vault.h"

namespace lumra::host {

// The names under which the two credentials are stored: the cloud account
// token and the user's own Anthropic API key.
inline constexpr const char* kLumraTokenName = "lumra.token";
inline constexpr const char* kAnthropicKeyName = "anthropic.key";

// The credential stored under `name` without surrounding white space; none
// when nothing, or only white space, is stored.
Result<std::optional<std::string>> readCredential(platform::CredentialVault& vault, const std::string& name);

// Stores `value` under `name` without its surrounding white space, replacing
// the previous value; a value that is all white space reads as none later.
// A NUL character is refused: the keyring would cut the value short there.
Status storeCredential(platform::CredentialVault& vault, const std::string& name, const std::string& value);

}  // namespace lumra::host
