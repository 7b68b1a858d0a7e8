#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// Texts the product screen shows that are made from the product's data.

// The cost of the product's agent runs, "$" and the amount: four decimals
// below ten cents so small amounts do not read as nothing, two otherwise.
// None at zero, when nothing was spent or nothing is known.
std::optional<std::string> costText(double usd);

// The changelog as the "recent changes" list: the last eight non-empty
// lines, newest first, each without its list marker ("-" or "*").
std::vector<std::string> changelogLines(std::string_view changelog);

}  // namespace lumra::app
