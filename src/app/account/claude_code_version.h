#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumra::app {

// The oldest Claude Code that Lumra's prompts and flags are known to work with.
inline constexpr std::string_view kMinimumClaudeCodeVersion = "2.0.0";

// Whether `version` ("major.minor.patch") is older than the minimum; without a
// version the answer is no. The first three components are compared as
// numbers, a component that is not a number counting as 0.
bool isClaudeCodeOutdated(const std::optional<std::string>& version);

}  // namespace lumra::app
