/*
 * Checks a persistent queue of pending ids and their attempt counts, kept as one JSON record in a
 * key-value store. Each test opens a store on the fixture's file, builds the queue over it and
 * works through the queue's own calls. Some tests also read or write the record directly, which
 * pins down its key, layout and version.
 */
#include <gtest/gtest.h>

#include "app/captured_diagnostics.h"
#include "app/session/teardown_queue.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::Json;
using app::TeardownQueue;
using app::TeardownQueueState;

class TeardownQueueTest : public ::testing::Test {
protected:
    // Must stay above file: members are initialised in declaration order, and file is built from
    // home.path().
    TempHome home;
    std::filesystem::path file = home.path() / "state.db";
    CapturedDiagnostics diagnostics;
};

TEST_F(TeardownQueueTest, EntriesAreQueuedOnceCountedAndDequeuedWithTheirCount) {
    app::KeyValueStore db(file);
    TeardownQueue queue(db);
    ASSERT_TRUE(queue.queue("a"));
    ASSERT_TRUE(queue.queue("b"));
    ASSERT_TRUE(queue.queue("a"));
    EXPECT_EQ(queue.queue("").error(), "cannot queue a cloud backend for deletion without the product's client id");
    EXPECT_EQ(queue.recordAttempt("a"), 1);
    EXPECT_EQ(queue.recordAttempt("a"), 2);
    EXPECT_EQ(queue.get(), (TeardownQueueState{{"a", "b"}, {{"a", 2}}}));

    // Dequeuing drops the attempt count along with the id. b has no count because no attempt was
    // recorded for it.
    ASSERT_TRUE(queue.dequeue("a"));
    EXPECT_EQ(queue.get(), (TeardownQueueState{{"b"}, {}}));
}

TEST_F(TeardownQueueTest, TheQueueSurvivesARestart) {
    {
        app::KeyValueStore db(file);
        TeardownQueue queue(db);
        ASSERT_TRUE(queue.queue("c1"));
        ASSERT_TRUE(queue.queue("c2"));
        queue.recordAttempt("c2");
    }
    app::KeyValueStore reopened(file);
    // In nlohmann's brace notation {"c1", "c2"} is an array, while {{"c2", 1}}, a list of pairs
    // led by a string, is an object.
    EXPECT_EQ(Json::parse(reopened.get("lumra.teardownQueue").value().value()),
              (Json{{"state", {{"pending", {"c1", "c2"}}, {"attempts", {{"c2", 1}}}}}, {"version", 2}}));
    TeardownQueue queue(reopened);
    EXPECT_EQ(queue.get(), (TeardownQueueState{{"c1", "c2"}, {{"c2", 1}}}));
}

TEST_F(TeardownQueueTest, StoredRecordsAreReadMigratedOrDropped) {
    struct Case {
        const char* name;
        std::string record;
        TeardownQueueState expected;
    };
    // An empty expected state means the whole record was dropped or held nothing. In the damaged
    // record, 5, the second a and "" are skipped, leaving a and b; the count "x" is no number and
    // -1 is negative, so only a keeps its 2.
    const std::vector<Case> cases{
        {"not JSON", "{\"state\":{\"pending\":[\"a\"", {}},
        {"state is not an object", R"({"state":[],"version":2})", {}},
        {"members of the wrong type", R"({"state":{"pending":"a","attempts":[1]},"version":2})", {}},
        {"a newer version", R"({"state":{"pending":["a"]},"version":3})", {}},
        {"damaged entries are passed over",
         R"({"state":{"pending":["a",5,"a","","b"],"attempts":{"a":2,"b":"x","c":-1}},"version":2})",
         {{"a", "b"}, {{"a", 2}}}},
        {"version 1 with pending only", R"({"state":{"pending":["a"]},"version":1})", {{"a"}, {}}},
        {"version 1 with neither", R"({"state":{},"version":1})", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        app::KeyValueStore db(file);
        ASSERT_TRUE(db.set("lumra.teardownQueue", c.record));
        TeardownQueue queue(db);
        EXPECT_EQ(queue.get(), c.expected);
    }
}

TEST_F(TeardownQueueTest, AMigratedQueueIsWrittenBackAtTheCurrentVersion) {
    app::KeyValueStore db(file);
    ASSERT_TRUE(db.set("lumra.teardownQueue", R"({"state":{"pending":["a"],"attempts":{"a":3}},"version":1})"));
    // Building the queue is the only step between storing version 1 and reading version 2, so the
    // constructor itself has to write the record back.
    TeardownQueue queue(db);
    EXPECT_EQ(Json::parse(db.get("lumra.teardownQueue").value().value()),
              (Json{{"state", {{"pending", {"a"}}, {"attempts", {{"a", 3}}}}}, {"version", 2}}));
}

}  // namespace
}  // namespace lumra::test
