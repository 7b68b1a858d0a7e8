#pragma once

#include <string_view>

namespace lumra::app {

// A first build runs at most this many build passes.
inline constexpr int kMaxBuildPasses = 8;

// What a first build may spend on its build passes, in US dollars: 12, or 24
// when `buildQuality` is "best" (the stronger model costs about twice as much).
double buildBudgetUsd(std::string_view buildQuality);

// Whether another build pass may run after `passes` passes that cost
// `spentUsd`: both must still be below their limits.
bool withinBudget(double spentUsd, int passes, std::string_view buildQuality);

}  // namespace lumra::app
