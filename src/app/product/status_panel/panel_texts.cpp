#include "app/product/status_panel/panel_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumra::app {

namespace {

std::string currencySign(Currency currency) {
    switch (currency) {
        case Currency::Eur: return "€";
        case Currency::Try: return "₺";
        case Currency::Usd: break;
    }
    return "$";
}

// `value` in fixed notation with `decimals` digits; a value that is no
// finite number reads as zero rather than "nan" or "inf", and a negative one
// that rounds to zero loses its sign.
std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    char text[400];  // room for the largest double in fixed notation
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string written(text);
    if (written.front() == '-' && written.find_first_not_of("0.", 1) == std::string::npos) written.erase(0, 1);
    return written;
}

}  // namespace

std::string moneyText(Currency currency, double amount) {
    std::string number = fixed(amount, 3);
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
    const bool negative = number.front() == '-';
    const std::size_t digitsFrom = negative ? 1 : 0;
    const std::size_t point = std::min(number.find('.'), number.size());
    std::string grouped = number.substr(point);
    for (std::size_t i = point, run = 0; i > digitsFrom; --i, ++run) {
        if (run > 0 && run % 3 == 0) grouped.insert(grouped.begin(), ',');
        grouped.insert(grouped.begin(), number[i - 1]);
    }
    return currencySign(currency) + (negative ? "-" : "") + grouped;
}

std::string churnText(double rate) { return "%" + fixed(rate * 100, 1); }

std::string estimateText(double usd) { return "$" + fixed(usd, 2); }

}  // namespace lumra::app
