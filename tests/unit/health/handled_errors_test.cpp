/*
 * Checks the per-product set of error keys that is kept in the key-value database as a JSON array.
 * Additions merge with what is stored, damaged data reads as an empty set, and a failed write
 * comes back to the caller as an error.
 */
#include <gtest/gtest.h>

#include "app/product/health/handled_errors.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

using Keys = std::set<std::string, std::less<>>;

TEST(HandledErrors, KeysSurviveARestartAndOnlyGrow) {
    test::TempHome home;
    const auto file = home.path() / "state.db";
    {
        // This scope closes the first store before the same file is opened again, so the later
        // reads must come from disk.
        KeyValueStore database(file);
        HandledErrors handled(database);
        EXPECT_TRUE(handled.of("p-1").empty());
        ASSERT_TRUE(handled.add("p-1", {"checkout\u241Ftimeout", "login\u241Fboom"}));
        // Adding a stored key again leaves one copy of it.
        ASSERT_TRUE(handled.add("p-1", {"login\u241Fboom"}));
        ASSERT_TRUE(handled.add("p-2", {"other"}));
    }
    KeyValueStore database(file);
    HandledErrors handled(database);
    EXPECT_EQ(handled.of("p-1"), (Keys{"checkout\u241Ftimeout", "login\u241Fboom"}));
    ASSERT_TRUE(handled.add("p-1", {"signup\u241Ftaken"}));
    EXPECT_EQ(handled.of("p-1"), (Keys{"checkout\u241Ftimeout", "login\u241Fboom", "signup\u241Ftaken"}));
    EXPECT_EQ(handled.of("p-2"), (Keys{"other"}));
    // The array is in sorted order, whatever the order of the additions.
    EXPECT_EQ(database.get("lumra.heal.handled.p-1").value(),
              R"(["checkout␟timeout","login␟boom","signup␟taken"])");
}

TEST(HandledErrors, MalformedDataCountsAsEmpty) {
    test::TempHome home;
    KeyValueStore database(home.path() / "state.db");
    HandledErrors handled(database);
    for (const char* stored : {"not json", R"({"a": 1})", R"("checkout")", "null"}) {
        ASSERT_TRUE(database.set("lumra.heal.handled.p-1", stored));
        EXPECT_TRUE(handled.of("p-1").empty()) << stored;
    }
    // In a valid list, entries that are not strings are dropped and the others stay.
    ASSERT_TRUE(database.set("lumra.heal.handled.p-1", R"(["kept", 7, null])"));
    EXPECT_EQ(handled.of("p-1"), (Keys{"kept"}));
}

TEST(HandledErrors, AWriteThatFailsIsReported) {
    // A store built from an error has no database behind it: reading gives the empty set, adding
    // fails with the reason.
    KeyValueStore unavailable(Error{"disk gone"});
    HandledErrors handled(unavailable);
    EXPECT_TRUE(handled.of("p-1").empty());
    const auto added = handled.add("p-1", {"checkout\u241Ftimeout"});
    ASSERT_FALSE(added.ok());
    EXPECT_NE(added.error().find("disk gone"), std::string::npos) << added.error();
}

}  // namespace
}  // namespace lumra::app
