// The numbers of the product health panel as written for the founder.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/product/status_panel/panel_texts.h"

namespace lumra::test {
namespace {

using app::Currency;

// Amounts are rounded to three decimals, then trailing zeros and a bare point go: 999.9999 becomes
// 1000.000 and reads "₺1,000", while 12.3456 keeps "12.346". The sign stands after the currency
// mark, and NaN reads as zero.
TEST(PanelTexts, MoneyInEachCurrencyTheEnglishWay) {
    struct Case {
        Currency currency;
        double amount;
        const char* text;
    };
    const std::vector<Case> cases{
        {Currency::Usd, 0, "$0"},
        {Currency::Usd, 1234.5, "$1,234.5"},
        {Currency::Eur, 1000000, "€1,000,000"},
        {Currency::Try, 999.9999, "₺1,000"},
        {Currency::Try, 12.3456, "₺12.346"},
        {Currency::Usd, 0.1 + 0.2, "$0.3"},
        {Currency::Eur, -2500.25, "€-2,500.25"},
        {Currency::Usd, std::numeric_limits<double>::quiet_NaN(), "$0"},
    };
    for (const auto& each : cases) EXPECT_EQ(app::moneyText(each.currency, each.amount), each.text) << each.amount;
}

// Churn comes in as a fraction and is shown times 100 with one decimal: 0.12345 is 12.345 and
// reads "%12.3". A tiny negative such as -0.0001 rounds to zero and must not keep its minus sign.
TEST(PanelTexts, ChurnAndTheRepairEstimate) {
    EXPECT_EQ(app::churnText(0.042), "%4.2");
    EXPECT_EQ(app::churnText(0.12345), "%12.3");
    EXPECT_EQ(app::churnText(0), "%0.0");
    EXPECT_EQ(app::churnText(-0.0001), "%0.0");
    EXPECT_EQ(app::estimateText(0.8), "$0.80");
    EXPECT_EQ(app::estimateText(1.2), "$1.20");
}

}  // namespace
}  // namespace lumra::test
