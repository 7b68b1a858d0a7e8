/*
 * Exercises KeyValueStore against real SQLite files: what lasts across reopening, what a refused
 * write leaves behind, how a database that won't open reports itself and where the app's own file
 * goes. refuseWrites and journalMode go round the store with connections of their own to the same
 * file. A lookup has two layers, an outer result for failure and an inner optional for a missing
 * key, so the checks unwrap get() before they compare with std::nullopt.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/foundation/key_value_store.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

using test::ScopedEnv;
using test::TempHome;

// Makes every write of `file` fail inside its transaction, the way a full or
// refused disk would.
void refuseWrites(const std::filesystem::path& file) {
    auto db = SqliteConnection::open(file);
    ASSERT_TRUE(db) << db.error();
    // The triggers are stored in the file, so they also bind a store that is already open. New
    // keys are still accepted, as INSERT has no trigger. RAISE(ABORT) undoes the statement but
    // leaves a surrounding transaction open, so the store has to end it itself.
    ASSERT_TRUE(db.value().exec(
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'disk refused'); END;"
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON kv BEGIN SELECT RAISE(ABORT, 'disk refused'); END;"));
}

std::string journalMode(const std::filesystem::path& file) {
    // WAL mode is recorded in the database file, so a fresh connection sees what the store set.
    auto db = SqliteConnection::open(file);
    auto mode = db.value().prepare("PRAGMA journal_mode");
    EXPECT_TRUE(mode.value().step().value());
    return mode.value().columnText(0);
}

TEST(KeyValueStore, RecordsSurviveReopeningAndPlainKeysCanBeRemoved) {
    TempHome home;
    const auto file = home.path() / "state.db";
    {
        KeyValueStore db(file);
        ASSERT_TRUE(db.available()) << db.available().error();
        EXPECT_EQ(db.get("lumra.locale").value(), std::nullopt);
        ASSERT_TRUE(db.set("lumra.locale", "tr"));
        ASSERT_TRUE(db.set("lumra.locale", "en"));
        ASSERT_TRUE(db.set("lumra.heal.handled.p1", "[\"a\",\"ü\"]"));
        ASSERT_TRUE(db.set("lumra.build.resume", ""));
    }
    EXPECT_EQ(journalMode(file), "wal");

    KeyValueStore db(file);
    EXPECT_EQ(db.get("lumra.locale").value(), "en");
    EXPECT_EQ(db.get("lumra.heal.handled.p1").value(), "[\"a\",\"ü\"]");
    EXPECT_EQ(db.get("lumra.build.resume").value(), "");  // empty is not absent

    ASSERT_TRUE(db.remove("lumra.build.resume"));
    // Removing a key that is already gone succeeds.
    ASSERT_TRUE(db.remove("lumra.build.resume"));
    EXPECT_EQ(db.get("lumra.build.resume").value(), std::nullopt);
}

TEST(KeyValueStore, AFailedWriteReportsWhyAndKeepsThePreviousRecord) {
    TempHome home;
    const auto file = home.path() / "state.db";
    KeyValueStore db(file);
    ASSERT_TRUE(db.set("lumra.locale", "tr"));
    refuseWrites(file);

    auto written = db.set("lumra.locale", "en");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("\"lumra.locale\""), std::string::npos) << written.error();
    EXPECT_NE(written.error().find("disk refused"), std::string::npos) << written.error();
    EXPECT_FALSE(db.remove("lumra.locale"));

    EXPECT_EQ(db.get("lumra.locale").value(), "tr");
    // No transaction was left open: other writes still go through.
    ASSERT_TRUE(db.set("lumra.other", "x"));
    // A second store reads what the file holds, not what the first might remember.
    EXPECT_EQ(KeyValueStore(file).get("lumra.locale").value(), "tr");
}

TEST(KeyValueStore, ADatabaseThatCannotBeOpenedFailsEveryCallWithTheReason) {
    TempHome home;
    // A plain file in the folder's place makes the path below it impossible to open.
    std::ofstream(home.path() / "not-a-folder") << "x";
    KeyValueStore db(home.path() / "not-a-folder" / "state.db");

    ASSERT_FALSE(db.available());
    EXPECT_NE(db.available().error().find("not-a-folder/state.db"), std::string::npos) << db.available().error();
    EXPECT_FALSE(db.get("lumra.locale"));
    EXPECT_EQ(db.set("lumra.locale", "en").error(), db.available().error());
}

TEST(KeyValueStore, TheAppDatabaseLivesInThePerUserDataFolder) {
    TempHome home;
    // Must come before openAppDatabase, which finds the data folder through this variable.
    ScopedEnv dataHome("XDG_DATA_HOME", (home.path() / "data").string());
    auto db = openAppDatabase("studio.daxo.test");
    ASSERT_TRUE(db->available()) << db->available().error();
    ASSERT_TRUE(db->set("lumra.locale", "en"));
    EXPECT_TRUE(std::filesystem::is_regular_file(home.path() / "data" / "studio.daxo.test" / "state.db"));
}

}  // namespace
}  // namespace lumra::app
