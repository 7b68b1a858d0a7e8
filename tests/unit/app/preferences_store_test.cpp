/*
 * Checks PreferencesStore on planted and self-written records under "lumra.preferences": migration
 * of versions 0 to 3, tolerance of odd members at version 4, fallback to the defaults, and the
 * setters. Loading happens when a store is built, so each case sets the record first. Expected
 * states are listed as theme, font size, locale and telemetry consent; the defaults are "system",
 * "md", "tr" and false. The setters refuse unknown choices, and a valid one whose write fails is
 * still kept in memory.
 */
#include <gtest/gtest.h>

#include "app/foundation/interface_language.h"
#include "app/foundation/preferences_store.h"
#include "captured_diagnostics.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

using test::CapturedDiagnostics;
using test::TempHome;

class PreferencesStoreTest : public ::testing::Test {
protected:
    Json record() const { return Json::parse(db.get("lumra.preferences").value().value()); }

    TempHome home;
    std::filesystem::path file = home.path() / "state.db";
    KeyValueStore db{file};
    CapturedDiagnostics diagnostics;
};

TEST_F(PreferencesStoreTest, OlderRecordsAreMigratedAndRewrittenAtVersion4) {
    struct Case {
        std::string stored;
        PreferencesState expected;
    };
    // Two steps are at work. Records of version 0 and 1 have their long size names shortened, so
    // "small" becomes "sm" and "large" becomes "lg", while "xl" passes unchanged. Consent stored
    // before version 4 is dropped: the version 3 record says true and still loads as false, yet
    // keeps its "2xl".
    const Case cases[] = {
        {R"({"state":{"theme":"dark","fontSize":"medium","locale":"en","telemetryConsent":true},"version":1})",
         {"dark", "md", "en", false}},
        {R"({"state":{"fontSize":"small","telemetryConsent":true},"version":0})", {"system", "sm", "tr", false}},
        {R"({"state":{"fontSize":"large"},"version":1})", {"system", "lg", "tr", false}},
        {R"({"state":{"fontSize":"xl"},"version":1})", {"system", "xl", "tr", false}},
        // The long names were gone by version 2: a stray one is no step of the scale.
        {R"({"state":{"fontSize":"large","telemetryConsent":true},"version":2})", {"system", "md", "tr", false}},
        {R"({"state":{"fontSize":"2xl","telemetryConsent":true},"version":3})", {"system", "2xl", "tr", false}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db.set("lumra.preferences", c.stored));
        PreferencesStore store(db);
        EXPECT_EQ(store.get(), c.expected) << c.stored;
        // The record is already at version 4 although no setter has run, so loading alone rewrote
        // it.
        EXPECT_EQ(record()["version"], 4) << c.stored;
        EXPECT_EQ(record()["state"], toJson(c.expected)) << c.stored;
    }
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST_F(PreferencesStoreTest, MissingAndUnknownMembersDoNotBreakHydration) {
    struct Case {
        std::string stored;
        PreferencesState expected;
    };
    // Each member is judged by itself: "huge", "de" and the text "yes" fall back to their defaults
    // while "light" beside them is kept. Unknown members, inside the state or next to it, are
    // passed over without a diagnostic.
    const Case cases[] = {
        {R"({"state":{"theme":"dark"},"version":4})", {"dark", "md", "tr", false}},
        // Consent given under the current terms stays.
        {R"({"state":{"fontSize":"3xl","telemetryConsent":true},"version":4})", {"system", "3xl", "tr", true}},
        {R"({"state":{"theme":"light","sidebar":{"open":true},"fontSize":"huge","locale":"de","telemetryConsent":"yes"},"version":4})",
         {"light", "md", "tr", false}},
        {R"({"state":{"locale":"en"},"version":4,"savedBy":"a later build"})", {"system", "md", "en", false}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db.set("lumra.preferences", c.stored));
        EXPECT_EQ(PreferencesStore(db).get(), c.expected) << c.stored;
    }
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST_F(PreferencesStoreTest, ACorruptOrNewerRecordGivesTheDefaults) {
    // One record is cut off and one comes from version 5, which has no way back to 4, so its
    // "dark" isn't used.
    for (const std::string stored : {R"({"state":{"theme":"dark",)", R"({"state":{"theme":"dark"},"version":5})"}) {
        CapturedDiagnostics captured;
        ASSERT_TRUE(db.set("lumra.preferences", stored));
        PreferencesStore store(db);
        EXPECT_EQ(store.get(), PreferencesState{}) << stored;
        ASSERT_EQ(captured.lines().size(), 1u) << stored;
        // rfind with position 0 can match only at the start, so a result of 0 means the line
        // begins with this text.
        EXPECT_EQ(captured.lines()[0].rfind("[lumra] lumra.preferences: ", 0), 0u) << captured.lines()[0];
    }
}

TEST_F(PreferencesStoreTest, ActionsStoreValidChoicesAndSurviveARestart) {
    {
        PreferencesStore store(db);
        EXPECT_EQ(store.get(), PreferencesState{});
        ASSERT_TRUE(store.setTheme("dark"));
        ASSERT_TRUE(store.setFontSize("xl"));
        ASSERT_TRUE(store.setTelemetryConsent(true));
        ASSERT_TRUE(store.setLocale("en"));
        // setLocale also writes the separate record under kLocaleKey, so the two have to stay in
        // step.
        EXPECT_EQ(db.get(kLocaleKey).value(), "en");

        EXPECT_EQ(store.setTheme("purple").error(), "unknown theme \"purple\" (expected one of light, dark, system)");
        // "medium" is understood when an old record is migrated, but isn't a choice to set.
        EXPECT_FALSE(store.setFontSize("medium"));
        EXPECT_FALSE(store.setLocale("de"));
        EXPECT_EQ(db.get(kLocaleKey).value(), "en");
        // The three refused calls left the earlier choices as they were.
        EXPECT_EQ(store.snapshot(),
                  (Json{{"theme", "dark"}, {"fontSize", "xl"}, {"locale", "en"}, {"telemetryConsent", true}}));
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(PreferencesStore(reopened).get(), (PreferencesState{"dark", "xl", "en", true}));
}

TEST_F(PreferencesStoreTest, AFailedWriteKeepsThePreviousRecordWhole) {
    PreferencesStore store(db);
    // This write has to come first: it creates the row, so that the next one is an UPDATE, which
    // the trigger refuses.
    ASSERT_TRUE(store.setTheme("light"));
    const std::string before = db.get("lumra.preferences").value().value();
    {
        // A separate connection that closes with this block; the trigger stays in the file and
        // binds `db` as well.
        auto other = SqliteConnection::open(file);
        ASSERT_TRUE(other.value().exec(
            "CREATE TRIGGER refuse BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'disk refused'); END"));
    }

    auto written = store.setTheme("dark");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("disk refused"), std::string::npos) << written.error();
    EXPECT_EQ(store.get().theme, "dark");  // kept in memory for this session
    // The record is compared as text, so a partly applied change would show.
    EXPECT_EQ(db.get("lumra.preferences").value(), before);
    ASSERT_EQ(diagnostics.lines().size(), 1u);
    EXPECT_EQ(diagnostics.lines()[0].rfind("[lumra] lumra.preferences: the change is kept in memory only: ", 0), 0u)
        << diagnostics.lines()[0];
}

}  // namespace
}  // namespace lumra::app
