// What a product's repairs spent in the last day, kept in the database.

#include "app/product/heal/repair_spending.h"

#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace lumra::test {
namespace {

// Times are in milliseconds, so 2 * kHour is the 7200000 in the stored text below.
constexpr std::int64_t kHour = 60 * 60 * 1000;

TEST(RepairSpending, CountsTheLastDayPerProductAcrossARestart) {
    TempHome home;
    {
        // The inner scope closes this store, so the sums below have to come from the file.
        app::KeyValueStore database(home.path() / "state.db");
        app::RepairSpending spending(database);
        ASSERT_TRUE(spending.add("p-1", 0, 4.0).ok());
        ASSERT_TRUE(spending.add("p-1", 2 * kHour, 2.5).ok());
        ASSERT_TRUE(spending.add("p-2", 2 * kHour, 9.0).ok());
    }
    app::KeyValueStore database(home.path() / "state.db");
    app::RepairSpending spending(database);
    EXPECT_DOUBLE_EQ(spending.lastDayUsd("p-1", 3 * kHour), 6.5);
    // At 24 h the entry from hour 0 is exactly one day old and no longer counts. The one from hour
    // 2 drops out in the same way at 26 h.
    EXPECT_DOUBLE_EQ(spending.lastDayUsd("p-1", 24 * kHour), 2.5);
    EXPECT_DOUBLE_EQ(spending.lastDayUsd("p-1", 26 * kHour), 0);
    EXPECT_DOUBLE_EQ(spending.lastDayUsd("p-3", 0), 0);

    // An addition drops what is older than a day.
    ASSERT_TRUE(spending.add("p-1", 25 * kHour, 1.0).ok());
    // At 25 h the entry from hour 2 is 23 hours old and stays beside the new one.
    EXPECT_EQ(database.get("lumra.heal.spent.p-1").value(), R"([{"at":7200000,"usd":2.5},{"at":90000000,"usd":1.0}])");
}

TEST(RepairSpending, UnreadableEntriesCountAsNothingSpent) {
    TempHome home;
    app::KeyValueStore database(home.path() / "state.db");
    app::RepairSpending spending(database);
    // The last text is a proper list whose entries are each unusable: a time stored as text, a
    // negative amount and a bare number.
    for (const char* stored : {"not json", R"({"at":1,"usd":20})", R"([{"at":"1","usd":20},{"at":1,"usd":-5},7])"}) {
        ASSERT_TRUE(database.set("lumra.heal.spent.p-1", stored).ok());
        EXPECT_DOUBLE_EQ(spending.lastDayUsd("p-1", 10), 0) << stored;
    }
    // The unusable entries are still stored here, and the addition must succeed and count alone.
    ASSERT_TRUE(spending.add("p-1", 10, 1.5).ok());
    EXPECT_DOUBLE_EQ(spending.lastDayUsd("p-1", 10), 1.5);
}

}  // namespace
}  // namespace lumra::test
