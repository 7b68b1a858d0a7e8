#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumra::app {

// What a returning sign-in link carries: lumra://auth?token=…&state=…
struct AuthLink {
    std::string token;
    std::string state;
};

// Reads a returning sign-in link. None unless the scheme is "lumra" (in any
// case), the host is exactly "auth" and both query values are present and
// not empty. Values are decoded as a browser's query reader does (%XX, and
// "+" for a space); the first of repeated names counts.
std::optional<AuthLink> readAuthLink(std::string_view url);

}  // namespace lumra::app
