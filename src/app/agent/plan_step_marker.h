#pragma once

#include <optional>
#include <string_view>

namespace lumra::app {

// The plan step an output line announces: the agent prints "[LUMRA-STEP N]"
// as it begins step N. Any line counts, raw, from either stream and inside a
// JSON record too. A line with several markers (a final answer repeating the
// steps) announces the highest; N must be a whole number of at least 1.
std::optional<int> planStepOf(std::string_view line);

}  // namespace lumra::app
