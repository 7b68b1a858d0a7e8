#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumra::host {

// The link a second launch hands over: the first argument of at least eight
// bytes that begins with "lumra://". Only that one.
std::optional<std::string> firstDeepLink(const std::vector<std::string>& args);

}  // namespace lumra::host
