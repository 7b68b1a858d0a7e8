// The repairs a product has had, kept in the database.

#include "app/product/heal/repair_history.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::HealOutcome;
using app::RepairRecord;

TEST(RepairHistory, KeepsTheNewestPerProductAcrossARestart) {
    TempHome home;
    {
        app::KeyValueStore database(home.path() / "state.db");
        app::RepairHistory history(database);
        for (std::int64_t at = 1; at <= 22; ++at)
            ASSERT_TRUE(history.add("p-1", {at, "checkout", HealOutcome::Failed, at % 2 == 0}).ok());
        ASSERT_TRUE(history.add("p-2", {5, "", HealOutcome::NotLive, false}).ok());
    }
    app::KeyValueStore database(home.path() / "state.db");
    app::RepairHistory history(database);
    const auto kept = history.of("p-1");
    ASSERT_EQ(kept.size(), app::kRepairHistoryLength);
    EXPECT_EQ(kept.front(), (RepairRecord{22, "checkout", HealOutcome::Failed, true}));
    EXPECT_EQ(kept.back(), (RepairRecord{3, "checkout", HealOutcome::Failed, false}));
    EXPECT_EQ(history.of("p-2"), (std::vector<RepairRecord>{{5, "", HealOutcome::NotLive, false}}));
    EXPECT_TRUE(history.of("p-3").empty());

    ASSERT_TRUE(history.add("p-2", {9, "signup", HealOutcome::Live, true}).ok());
    EXPECT_EQ(database.get("lumra.heal.history.p-2").value(),
              R"([{"at":9,"automatic":true,"flow":"signup","outcome":"live"},)"
              R"({"at":5,"automatic":false,"flow":"","outcome":"notLive"}])");
}

TEST(RepairHistory, UnreadableDataReadsAsNoRepairs) {
    TempHome home;
    app::KeyValueStore database(home.path() / "state.db");
    app::RepairHistory history(database);
    // Not a list; then entries that are no object, or lack a field, or have
    // one of the wrong kind, or an outcome with no name.
    for (const char* stored :
         {"not json", R"({"at":1,"flow":"a","outcome":"live","automatic":true})",
          R"([7,{"at":"1","flow":"a","outcome":"live","automatic":true},)"
          R"({"at":1,"flow":"a","outcome":"fixed","automatic":true},{"at":1,"flow":"a","outcome":"live"},)"
          R"({"at":1,"flow":2,"outcome":"live","automatic":true}])"}) {
        ASSERT_TRUE(database.set("lumra.heal.history.p-1", stored).ok());
        EXPECT_TRUE(history.of("p-1").empty()) << stored;
    }
    // A readable entry among bad ones stays, and an addition goes on from it.
    ASSERT_TRUE(database.set("lumra.heal.history.p-1",
                             R"([null,{"at":4,"flow":"a","outcome":"failed","automatic":false}])")
                    .ok());
    ASSERT_TRUE(history.add("p-1", {6, "b", HealOutcome::Live, true}).ok());
    EXPECT_EQ(history.of("p-1"),
              (std::vector<RepairRecord>{{6, "b", HealOutcome::Live, true}, {4, "a", HealOutcome::Failed, false}}));
}

}  // namespace
}  // namespace lumra::test
