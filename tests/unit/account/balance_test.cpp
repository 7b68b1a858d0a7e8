#include <gtest/gtest.h>

#include "app/account/account_store.h"

namespace lumra::app {
namespace {

// The balance as the view receives it: the amount with its tone, and whether
// it may not last a build. The tone follows the exact amount, not the cents
// the view rounds it to.
TEST(AccountSnapshot, TheBalanceComesWithItsToneAndTheBuildWarning) {
    struct Case {
        std::optional<std::int64_t> micros;
        Json tone;
        bool lowForBuild;
    };
    const Case cases[] = {
        {std::nullopt, nullptr, false}, {0, "danger", true},           {1'999'999, "danger", true},
        {2'000'000, "danger", false},   {9'999'999, "danger", false},  {10'000'000, "warning", false},
        {49'999'999, "warning", false}, {50'000'000, "positive", false},
    };
    for (const auto& c : cases) {
        AccountState state;
        state.balanceMicros = c.micros;
        const Json snapshot = toJson(state);
        EXPECT_EQ(snapshot.at("balanceTone"), c.tone) << c.micros.value_or(-1);
        EXPECT_EQ(snapshot.at("balanceLowForBuild"), c.lowForBuild) << c.micros.value_or(-1);
    }
}

}  // namespace
}  // namespace lumra::app
