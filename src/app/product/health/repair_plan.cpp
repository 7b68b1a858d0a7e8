/*
 * Picks the errors worth repairing from the live groups, prices the repair and decides whether it
 * may start unasked. repairPlan filters by count and by handled keys, ranks and cuts the rest,
 * then derives the estimate, the automatic flag and the signature from the targets that remain.
 */
#include "app/product/health/repair_plan.h"

#include <algorithm>
#include <cmath>

namespace lumra::app {
namespace {

constexpr std::string_view kKeySeparator = "\u241F";
constexpr std::string_view kSignatureSeparator = "\u241E";

}  // namespace

// The separator keeps flow "a" with message "bc" apart from "ab" with "c". Changing this format
// would stop handled keys already stored from matching.
std::string errorKey(const ErrorGroup& group) {
    std::string key = group.flow;
    key += kKeySeparator;
    key += group.message;
    return key;
}

std::vector<std::string> planKeys(const RepairPlan& plan) {
    std::vector<std::string> keys;
    keys.reserve(plan.targets.size());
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
    // Sorted before the cut so that the most frequent errors survive it; equal counts keep their
    // incoming order.
    std::ranges::stable_sort(plan.targets, std::ranges::greater{}, &ErrorGroup::count);
    if (plan.targets.size() > kRepairMaxTargets) plan.targets.resize(kRepairMaxTargets);

    const auto targets = static_cast<double>(plan.targets.size());
    // Rounded to whole cents before the comparison, so 1.234 is judged as 1.23.
    plan.estimateUsd = std::round(kRepairUsdPerTarget * std::max(1.0, targets) * 100) / 100;
    plan.automatic = plan.estimateUsd <= kRepairAutoUsd;
    auto keys = planKeys(plan);
    // Sorting makes the signature depend on the set alone: two errors that swap ranks between
    // checks give the same text, which HealLoop's retry limit relies on.
    std::ranges::sort(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) plan.signature += kSignatureSeparator;
        plan.signature += keys[i];
    }
    return plan;
}

}  // namespace lumra::app
