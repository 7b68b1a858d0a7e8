/*
 * Checks how parseIsoInstant turns a date, a time and a zone into milliseconds since the Unix
 * epoch, and that it gives nullopt for text that is incomplete, out of range or followed by
 * anything more.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/iso_instant.h"

namespace lumra {

TEST(IsoInstant, ReadsZonesFractionsAndRefusesWhatIsNoInstant) {
    // 2026-12-18T07:01:02Z
    constexpr std::int64_t kBase = 1797577262000;
    struct Case {
        std::string text;
        std::optional<std::int64_t> millis;
    };
    // The offset is subtracted to reach UTC: 10:01:02+03:00 and 02:31:02-04:30 are both 07:01:02Z.
    // The fraction is read as a decimal, so ".5" means 500 ms, and nine digits still give 123.
    const Case cases[] = {
        {"2026-12-18T07:01:02Z", kBase},
        {"2026-12-18T07:01:02.123Z", kBase + 123},
        {"2026-12-18T07:01:02.5z", kBase + 500},
        {"2026-12-18T07:01:02.123456789Z", kBase + 123},
        {"2026-12-18T10:01:02+03:00", kBase},
        {"2026-12-18T10:01:02.123+0300", kBase + 123},
        {"2026-12-18T02:31:02-04:30", kBase},
        {"2026-12-18 07:01:02+00", kBase},
        {"2026-12-18T00:30:00+03:00", 1797543000000},  // the day before in UTC
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"2026-12-18T07:01:02", std::nullopt},       // no zone
        {"2026-12-18", std::nullopt},
        {"2026-02-29T00:00:00Z", std::nullopt},      // no such day
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-12-18T24:00:00Z", std::nullopt},
        {"2026-12-18T07:60:00Z", std::nullopt},
        {"2026-12-18T07:01:02.Z", std::nullopt},
        {"2026-12-18T07:01:02+3:00", std::nullopt},
        {"2026-12-18T07:01:02+03:", std::nullopt},
        {"2026-12-18T07:01:02Z trailing", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseIsoInstant(c.text), c.millis) << c.text;
}

}  // namespace lumra
