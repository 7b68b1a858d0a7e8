/*
 * Turns one ISO 8601 date and time into milliseconds since the Unix epoch, in a single pass from
 * left to right. The helpers share a cursor, passed by reference, and move it past what they
 * accept; when one fails, the parser gives up with no result. Field ranges are checked first, then
 * the calendar date as a whole, and the zone offset is subtracted last to reach UTC.
 */
#include "common/iso_instant.h"

#include <chrono>

namespace lumra {
namespace {

// Reads exactly `count` decimal digits at `at`, moving past them.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t count) {
    // The subtraction is unsigned, so `at` must not exceed the text's size; the cursor keeps to
    // that because it moves only past characters that exist.
    if (text.size() - at < count) return std::nullopt;
    int value = 0;
    for (std::size_t end = at + count; at < end; ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool expect(std::string_view text, std::size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
}

// The zone at `at` as minutes east of UTC: "Z", "+hh:mm", "+hhmm" or "+hh".
std::optional<int> zoneMinutes(std::string_view text, std::size_t& at) {
    if (at >= text.size()) return std::nullopt;
    const char sign = text[at++];
    if (sign == 'Z' || sign == 'z') return 0;
    if (sign != '+' && sign != '-') return std::nullopt;
    const auto hours = digits(text, at, 2);
    if (!hours || *hours > 23) return std::nullopt;
    int minutes = 0;
    if (at < text.size()) {
        // The result is ignored because the colon is optional: "+0530" and "+05:30" both give 330.
        expect(text, at, ':');
        const auto read = digits(text, at, 2);
        if (!read || *read > 59) return std::nullopt;
        minutes = *read;
    }
    const int total = *hours * 60 + minutes;
    return sign == '-' ? -total : total;
}

}  // namespace

std::optional<std::int64_t> parseIsoInstant(std::string_view text) {
    std::size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !expect(text, at, '-')) return std::nullopt;
    const auto month = digits(text, at, 2);
    if (!month || !expect(text, at, '-')) return std::nullopt;
    const auto day = digits(text, at, 2);
    if (!day || at >= text.size()) return std::nullopt;
    const char separator = text[at++];
    if (separator != 'T' && separator != 't' && separator != ' ') return std::nullopt;
    const auto hour = digits(text, at, 2);
    if (!hour || !expect(text, at, ':')) return std::nullopt;
    const auto minute = digits(text, at, 2);
    if (!minute || !expect(text, at, ':')) return std::nullopt;
    const auto second = digits(text, at, 2);
    if (!second || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;

    int millis = 0;
    if (expect(text, at, '.') || expect(text, at, ',')) {
        const std::size_t begin = at;
        // ".5" gives 5 * 100 = 500. From the fourth digit on, scale is 0, so ".1239" gives 123.
        for (int scale = 100; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            millis += (text[at] - '0') * scale;
        if (at == begin) return std::nullopt;
    }
    const auto zone = zoneMinutes(text, at);
    if (!zone || at != text.size()) return std::nullopt;

    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // Refuses month 13 or 30 February, which pass the digit checks above.
    if (!date.ok()) return std::nullopt;
    // East of UTC is positive, hence the minus: 07:01+03:00 gives 7 hours and 1 - 180 = -179
    // minutes, which is 04:01 UTC.
    const auto instant = sys_days(date) + hours(*hour) + minutes(*minute - *zone) + seconds(*second) +
                         milliseconds(millis);
    return instant.time_since_epoch().count();
}

}  // namespace lumra
