#pragma once

#include <functional>
#include <optional>
#include <string>

namespace lumra::host {

// Where the edit server gets its token, panel identities and note ids: a new
// secret on every call, or none when no random value could be obtained.
using IdSource = std::function<std::optional<std::string>()>;

// 24 bytes from the operating system's random source as 48 lower-case
// hexadecimal digits; none when the source fails.
std::optional<std::string> newHexId();

}  // namespace lumra::host
