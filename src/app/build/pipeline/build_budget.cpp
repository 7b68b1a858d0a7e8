/*
 * Limits a first build by cost and passes; both comparisons are strict, so exactly 12.0 spent ends
 * a "standard" one.
 */
#include "app/build/pipeline/build_budget.h"

namespace lumra::app {

double buildBudgetUsd(std::string_view buildQuality) { return buildQuality == "best" ? 24.0 : 12.0; }

bool withinBudget(double spentUsd, int passes, std::string_view buildQuality) {
    return spentUsd < buildBudgetUsd(buildQuality) && passes < kMaxBuildPasses;
}

}  // namespace lumra::app
