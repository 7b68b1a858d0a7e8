/*
 * Checks how the errors seen in a product become a repair plan. repairPlan drops rare and already
 * handled groups, puts the most frequent first, keeps at most three, then prices them and decides
 * whether the repair may start on its own. The plan's signature names the same set of errors
 * whatever their order.
 */
#include <gtest/gtest.h>

#include "app/product/health/repair_plan.h"

namespace lumra::app {
namespace {

using Groups = std::vector<ErrorGroup>;
using Handled = std::set<std::string, std::less<>>;

TEST(RepairPlan, PicksRecurringUnhandledErrorsAndPricesThem) {
    const ErrorGroup checkout{"checkout", "card declined", 5};
    const ErrorGroup login{"login", "timeout", 3};
    const ErrorGroup rare{"signup", "email taken", 2};
    const ErrorGroup general{"", "boom", 9};
    const ErrorGroup search{"search", "slow", 4};
    struct Case {
        const char* name;
        Groups groups;
        Handled handled;
        Groups targets;
        double estimate;
        bool automatic;
    };
    // Three sightings are enough and two are not. Each target costs 0.40, so three cost 1.20, and
    // a plan with a single target is automatic. In the last case the counts 3, 5, 9 and 4 give 9,
    // 5, 4, and login falls out.
    const std::vector<Case> cases{
        {"one group seen five times runs on its own", {checkout}, {}, {checkout}, 0.40, true},
        {"two groups are offered", {login, checkout}, {}, {checkout, login}, 0.80, false},
        {"a group seen twice is ignored", {rare, checkout}, {}, {checkout}, 0.40, true},
        {"handled keys are skipped", {checkout, login}, {errorKey(checkout)}, {login}, 0.40, true},
        {"the three most frequent of four", {login, checkout, general, search}, {}, {general, checkout, search}, 1.20,
         false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto plan = repairPlan(each.groups, each.handled);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->targets, each.targets);
        EXPECT_DOUBLE_EQ(plan->estimateUsd, each.estimate);
        EXPECT_EQ(plan->automatic, each.automatic);
    }
}

TEST(RepairPlan, NoPlanWhenNothingIsLeftToRepair) {
    const ErrorGroup rare{"signup", "email taken", 2};
    const ErrorGroup checkout{"checkout", "card declined", 5};
    // Missing error data and an empty list both give no plan.
    EXPECT_FALSE(repairPlan(std::nullopt, {}));
    EXPECT_FALSE(repairPlan(Groups{}, {}));
    EXPECT_FALSE(repairPlan(Groups{rare}, {}));
    EXPECT_FALSE(repairPlan(Groups{checkout}, {errorKey(checkout)}));
}

TEST(RepairPlan, EqualCountsKeepTheirOrderAndTheSignatureIgnoresIt) {
    const ErrorGroup a{"a", "x", 4};
    const ErrorGroup b{"b", "y", 4};
    const auto forward = repairPlan(Groups{a, b}, {});
    const auto backward = repairPlan(Groups{b, a}, {});
    ASSERT_TRUE(forward && backward);
    EXPECT_EQ(forward->targets, (Groups{a, b}));
    EXPECT_EQ(backward->targets, (Groups{b, a}));
    // The keys follow the order of the targets, unlike the signature.
    EXPECT_EQ(planKeys(*backward), (std::vector<std::string>{"b\u241Fy", "a\u241Fx"}));
    // The signature is the sorted keys joined by U+241E; inside a key, U+241F stands between flow
    // and message.
    EXPECT_EQ(forward->signature, "a\u241Fx\u241Eb\u241Fy");
    EXPECT_EQ(backward->signature, forward->signature);
    // A message that only differs in its flow is another error.
    EXPECT_NE(errorKey({"a", "x"}), errorKey({"", "ax"}));
}

}  // namespace
}  // namespace lumra::app
