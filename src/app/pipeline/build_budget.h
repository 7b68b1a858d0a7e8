#pragma once

#include "app/pipeline/pipeline_state.h"

namespace lumra::app {

// A first build runs at most this many build passes.
inline constexpr int kMaxBuildPasses = 8;

// What a first build may spend on its build passes, in US dollars: 12, or 24
// for the best quality (the stronger model costs about twice as much).
double buildBudgetUsd(BuildQuality quality);

// Whether another build pass may run after `passes` passes that cost
// `spentUsd`: both must still be below their limits.
bool withinBudget(double spentUsd, int passes, BuildQuality quality);

}  // namespace lumra::app
