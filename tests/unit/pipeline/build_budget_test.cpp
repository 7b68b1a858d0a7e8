#include <gtest/gtest.h>

#include <vector>

#include "app/build/pipeline/build_budget.h"

namespace lumra::test {
namespace {

TEST(BuildBudgetTest, AnotherPassNeedsMoneyAndPassesLeft) {
    struct Case {
        double spent;
        int passes;
        const char* quality;
        bool within;
    };
    const std::vector<Case> cases{
        {0, 0, "standard", true},     {11.9, 7, "standard", true},  {12, 7, "standard", false},
        {11.9, 8, "standard", false}, {12, 0, "best", true},        {23.99, 7, "best", true},
        {24, 0, "best", false},       {3, 8, "best", false},        {12, 0, "unknown", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::withinBudget(c.spent, c.passes, c.quality), c.within)
            << c.spent << " USD, " << c.passes << " passes, " << c.quality;
}

}  // namespace
}  // namespace lumra::test
