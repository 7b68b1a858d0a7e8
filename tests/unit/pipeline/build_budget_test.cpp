/*
 * Checks that withinBudget grants another pass only while both the money spent and the passes made
 * are under their limits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/pipeline/build_budget.h"

namespace lumra::test {
namespace {

TEST(BuildBudgetTest, AnotherPassNeedsMoneyAndPassesLeft) {
    struct Case {
        double spent;
        int passes;
        app::BuildQuality quality;
        bool within;
    };
    using Q = app::BuildQuality;
    // Reaching a limit is enough to refuse: 11.9 USD and 7 passes go on, 12 USD or 8 passes don't.
    // Best raises the money limit to 24 USD but not the passes.
    const std::vector<Case> cases{
        {0, 0, Q::Standard, true},     {11.9, 7, Q::Standard, true}, {12, 7, Q::Standard, false},
        {11.9, 8, Q::Standard, false}, {12, 0, Q::Best, true},       {23.99, 7, Q::Best, true},
        {24, 0, Q::Best, false},       {3, 8, Q::Best, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::withinBudget(c.spent, c.passes, c.quality), c.within)
            << c.spent << " USD, " << c.passes << " passes, " << enumName(c.quality);
}

}  // namespace
}  // namespace lumra::test
