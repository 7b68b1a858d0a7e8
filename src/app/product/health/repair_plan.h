#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/live_signals.h"

namespace lumra::app {

// An error group is worth a repair once it was seen this often in a week.
inline constexpr long long kRepairMinCount = 3;
inline constexpr std::size_t kRepairMaxTargets = 3;
inline constexpr double kRepairUsdPerTarget = 0.40;
// A plan this cheap (a single target) may run without asking.
inline constexpr double kRepairAutoUsd = 0.50;

// The live errors one repair run answers, and what it is expected to cost.
struct RepairPlan {
    std::vector<ErrorGroup> targets;  // at most three, highest count first
    double estimateUsd = 0;           // rounded to cents
    bool automatic = false;           // may run without asking
    std::string signature;            // the targets' error keys, sorted, joined by U+241E
    bool operator==(const RepairPlan&) const = default;
};

// The flow, U+241F, the message.
std::string errorKey(const ErrorGroup& group);
// The error keys of the plan's targets, in the plan's order.
std::vector<std::string> planKeys(const RepairPlan& plan);

// The groups seen at least three times whose key is not handled yet, highest
// count first, at most three of them; none when nothing is left.
std::optional<RepairPlan> repairPlan(const std::optional<std::vector<ErrorGroup>>& groups,
                                     const std::set<std::string, std::less<>>& handled);

}  // namespace lumra::app
