/*
 * Checks how detectLocale chooses between "en" and "tr": a valid remembered choice comes first,
 * then the system language, and the outcome is written back. The tests use real database files in
 * a temporary home, except the last, whose store holds an error.
 */
#include <gtest/gtest.h>

#include "app/foundation/interface_language.h"
#include "captured_diagnostics.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

using test::TempHome;

TEST(DetectLocale, TheSystemLanguageDecidesTheFirstStartAndIsRemembered) {
    struct Case {
        std::string system;
        std::string expected;
    };
    // "en" counts alone or before "-" or "_", in upper or lower case; "english" doesn't qualify.
    // The other values here, an empty one included, give "tr".
    const Case cases[] = {
        {"en-US", "en"}, {"en_GB.UTF-8", "en"}, {"EN", "en"},    {"tr-TR", "tr"}, {"tr_TR.UTF-8@euro", "tr"},
        {"de-DE", "tr"}, {"C", "tr"},           {"POSIX", "tr"}, {"", "tr"},      {"english", "tr"},
    };
    for (const auto& c : cases) {
        // Each case needs a new database, or the first "en" would be remembered for the rest.
        TempHome home;
        KeyValueStore db(home.path() / "state.db");
        EXPECT_EQ(detectLocale(db, c.system), c.expected) << c.system;
        EXPECT_EQ(db.get(kLocaleKey).value(), c.expected) << c.system;
    }
}

TEST(DetectLocale, TheRememberedChoiceWinsOverALaterSystemLanguage) {
    TempHome home;
    KeyValueStore db(home.path() / "state.db");
    EXPECT_EQ(detectLocale(db, "en-US"), "en");
    EXPECT_EQ(detectLocale(db, "tr-TR"), "en");

    ASSERT_TRUE(db.set(kLocaleKey, "tr"));
    EXPECT_EQ(detectLocale(db, "en-US"), "tr");

    // A record that names no interface language is passed over and replaced.
    for (const std::string recorded : {"de", "en-US", "", "\"en\""}) {
        // The quoted case shows that the record is plain text, not JSON.
        ASSERT_TRUE(db.set(kLocaleKey, recorded));
        EXPECT_EQ(detectLocale(db, "en_US.UTF-8"), "en") << recorded;
        EXPECT_EQ(db.get(kLocaleKey).value(), "en") << recorded;
    }
}

TEST(DetectLocale, WithoutADatabaseTheSystemLanguageStillCounts) {
    test::CapturedDiagnostics diagnostics;
    KeyValueStore db(fail("the state database could not be opened: disk missing"));
    EXPECT_EQ(detectLocale(db, "en-US"), "en");
    EXPECT_EQ(diagnostics.lines().size(), 2u);  // the failed read and the failed write
}

}  // namespace
}  // namespace lumra::app
