#include "app/product/health/repair_plan.h"

#include <algorithm>
#include <cmath>

namespace lumra::app {

std::string errorKey(const ErrorGroup& group) { return group.flow + "\u241F" + group.message; }

std::vector<std::string> planKeys(const RepairPlan& plan) {
    std::vector<std::string> keys;
    for (const auto& target : plan.targets) keys.push_back(errorKey(target));
    return keys;
}

std::optional<RepairPlan> repairPlan(const std::optional<std::vector<ErrorGroup>>& groups,
                                     const std::set<std::string, std::less<>>& handled) {
    if (!groups) return std::nullopt;
    RepairPlan plan;
    for (const auto& group : *groups)
        if (group.count >= kRepairMinCount && !handled.contains(errorKey(group))) plan.targets.push_back(group);
    if (plan.targets.empty()) return std::nullopt;
    std::stable_sort(plan.targets.begin(), plan.targets.end(),
                     [](const ErrorGroup& a, const ErrorGroup& b) { return a.count > b.count; });
    if (plan.targets.size() > kRepairMaxTargets) plan.targets.resize(kRepairMaxTargets);
    plan.estimateUsd = std::round(kRepairUsdPerTarget * static_cast<double>(plan.targets.size()) * 100) / 100;
    plan.automatic = plan.estimateUsd <= kRepairAutoUsd;
    auto keys = planKeys(plan);
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys) plan.signature += (plan.signature.empty() ? "" : "\u241E") + key;
    return plan;
}

}  // namespace lumra::app
