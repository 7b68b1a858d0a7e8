#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/result.h"

namespace lumra::app {

// Reads the two credentials from where the host keeps them (the credential
// vault). Each answers none when nothing is stored, or the vault's error.
struct SessionCredentials {
    std::function<Result<std::optional<std::string>>()> readLumraToken;
    std::function<Result<std::optional<std::string>>()> readAnthropicKey;
};

}  // namespace lumra::app
