/*
 * Sets the spending limit by build quality and checks cost and passes against their limits.
 */
#include "app/pipeline/build_budget.h"

namespace lumra::app {

double buildBudgetUsd(BuildQuality quality) { return quality == BuildQuality::Best ? 24.0 : 12.0; }

bool withinBudget(double spentUsd, int passes, BuildQuality quality) {
    return spentUsd < buildBudgetUsd(quality) && passes < kMaxBuildPasses;
}

}  // namespace lumra::app
