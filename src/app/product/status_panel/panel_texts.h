#pragma once

#include <string>

#include "app/backend/live_signals.h"

namespace lumra::app {

// The numbers of the product health panel as the founder reads them. The
// amounts are written the English way whatever the interface language, so
// a sum reads the same on both.

// The monthly revenue: the currency's sign ("$", "€" or "₺"), then the amount
// with thousands separated by commas and at most three decimals, trailing
// zeros dropped ("$1,234.5").
std::string moneyText(Currency currency, double amount);

// The churn rate (a fraction) as "%" and the percentage with one decimal
// ("%4.2").
std::string churnText(double rate);

// What a repair is expected to cost: "$" and the amount with two decimals.
std::string estimateText(double usd);

}  // namespace lumra::app
