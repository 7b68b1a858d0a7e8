/*
 * Follows a small Draft state through PersistedStore: loaded from its record on construction,
 * changed through update, and written back as JSON with a schema version. The store works through
 * three functions defined here for Draft: toJson feeds the snapshot, persistedJson the record, and
 * mergeJson lays stored members over the defaults. The fixture's db holds the record, so tests
 * plant a text under kKey before they build a store and read the result back with record().
 * Loading problems and failed writes show up as diagnostic lines.
 */
#include <gtest/gtest.h>

#include "app/foundation/persisted_store.h"
#include "captured_diagnostics.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

using test::CapturedDiagnostics;
using test::TempHome;

// A state with a member that is not written: `busy` lasts only as long as the process.
struct Draft {
    std::string title = "untitled";
    std::int64_t words = 0;
    bool busy = false;

    bool operator==(const Draft&) const = default;
};

Json toJson(const Draft& state) { return {{"title", state.title}, {"words", state.words}, {"busy", state.busy}}; }
Json persistedJson(const Draft& state) { return {{"title", state.title}, {"words", state.words}}; }
// A missing member or one of the wrong type leaves the current value alone, which is how the
// defaults survive. `busy` is read here too, yet a stored "busy":true must not come through:
// StoredMembersReplaceDefaultsOneByOne expects false, so what persistedJson leaves out has to be
// dropped before the merge.
void mergeJson(const Json& stored, Draft& state) {
    readMember(stored, "title", state.title);
    readMember(stored, "words", state.words);
    readMember(stored, "busy", state.busy);
}

constexpr const char* kKey = "lumra.draft";

class PersistedStoreTest : public ::testing::Test {
protected:
    // Version 2 with no migration function, so a record of another version can't be loaded.
    PersistedSchema schema() const { return {kKey, 2, nullptr}; }
    Json record() const { return Json::parse(db.get(kKey).value().value()); }

    // The order matters: `file` is built from `home` and `db` from `file`, and destruction runs
    // the other way, closing the database before the home goes.
    TempHome home;
    std::filesystem::path file = home.path() / "state.db";
    KeyValueStore db{file};
    CapturedDiagnostics diagnostics;
};

TEST_F(PersistedStoreTest, EveryChangeWritesOnlyThePersistedMembersAndSurvivesARestart) {
    {
        PersistedStore<Draft> store(db, schema());
        EXPECT_EQ(db.get(kKey).value(), std::nullopt);  // nothing is written until something changes
        ASSERT_TRUE(store.update([](Draft& state) {
            state.title = "Kafe";
            state.busy = true;
        }));
        EXPECT_EQ(record(), (Json{{"state", {{"title", "Kafe"}, {"words", 0}}}, {"version", 2}}));
        EXPECT_EQ(store.snapshot(), (Json{{"title", "Kafe"}, {"words", 0}, {"busy", true}}));  // the view sees all
        ASSERT_TRUE(store.update([](Draft& state) { state.words = 12; }));
        EXPECT_EQ(record()["state"]["words"], 12);
    }
    KeyValueStore reopened(file);
    PersistedStore<Draft> store(reopened, schema());
    // `busy` was true when the first store ended and is false again, because the record never held
    // it.
    EXPECT_EQ(store.get(), (Draft{"Kafe", 12, false}));
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST_F(PersistedStoreTest, StoredMembersReplaceDefaultsOneByOne) {
    struct Case {
        std::string stored;
        Draft expected;
    };
    const Case cases[] = {
        {R"({"state":{"title":"Kafe"},"version":2})", {"Kafe", 0, false}},
        {R"({"state":{},"version":2})", {"untitled", 0, false}},
        // Members of the wrong type, unknown members and members that are never written are ignored.
        {R"({"state":{"title":7,"words":3,"busy":true,"colour":"red"},"version":2})", {"untitled", 3, false}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db.set(kKey, c.stored));
        PersistedStore<Draft> store(db, schema(), Draft{"untitled", 0, false});
        EXPECT_EQ(store.get(), c.expected) << c.stored;
    }
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST_F(PersistedStoreTest, AnUnreadableOrUnmigratableRecordGivesTheDefaultsAndADiagnostic) {
    struct Case {
        std::string stored;
        std::string line;
    };
    const std::string unreadable = "[lumra] lumra.draft: the stored state cannot be read; using the defaults";
    const std::string unmigratable =
        "[lumra] lumra.draft: State loaded from storage couldn't be migrated since no migrate function was provided";
    // A record is unreadable when it isn't an object with an object `state` and a numeric
    // `version`. One that has both but a version other than 2 is unmigratable instead. 99999999999
    // doesn't fit a 32-bit int and still has to count as another version, not wrap round or read
    // as damaged.
    const Case cases[] = {
        {R"({"state":{"title":"Kafe"},"vers)", unreadable},
        {"", unreadable},
        {R"([{"title":"Kafe"},2])", unreadable},
        {R"({"state":"Kafe","version":2})", unreadable},
        {R"({"state":{"title":"Kafe"}})", unreadable},
        {R"({"state":{"title":"Kafe"},"version":"2"})", unreadable},
        {R"({"title":"Kafe","words":3})", unreadable},
        {R"({"state":{"title":"Kafe"},"version":1})", unmigratable},
        {R"({"state":{"title":"Kafe"},"version":99999999999})", unmigratable},
    };
    for (const auto& c : cases) {
        // Takes over from the fixture's collector for this round, so the comparison sees one
        // case's lines. It must exist before the store, which may report while it loads.
        CapturedDiagnostics captured;
        ASSERT_TRUE(db.set(kKey, c.stored));
        PersistedStore<Draft> store(db, schema());
        EXPECT_EQ(store.get(), Draft{}) << c.stored;
        EXPECT_EQ(captured.lines(), std::vector<std::string>{c.line}) << c.stored;
        EXPECT_EQ(db.get(kKey).value(), c.stored) << "the record is left for the next change to replace";

        ASSERT_TRUE(store.update([](Draft& state) { state.words = 1; }));
        // The title is "untitled", not the stored "Kafe": the change is applied to the defaults,
        // and the whole record is replaced.
        EXPECT_EQ(record(), (Json{{"state", {{"title", "untitled"}, {"words", 1}}}, {"version", 2}}));
    }
}

TEST_F(PersistedStoreTest, AMigratedRecordIsWrittenBackAtOnce) {
    // The migration gets the stored state and its version, and declines with nullopt. It leaves
    // wordCount in place, but the rewritten record doesn't have it, as that is made from the
    // merged Draft.
    PersistedSchema withMigration{kKey, 2, [](Json state, int version) -> std::optional<Json> {
                                      if (version != 1) return std::nullopt;
                                      state["words"] = state["wordCount"];
                                      return state;
                                  }};
    ASSERT_TRUE(db.set(kKey, R"({"state":{"title":"Kafe","wordCount":40},"version":1})"));
    PersistedStore<Draft> store(db, withMigration);
    EXPECT_EQ(store.get(), (Draft{"Kafe", 40, false}));
    // No update has run yet, so this version 2 record was written while the store loaded.
    EXPECT_EQ(record(), (Json{{"state", {{"title", "Kafe"}, {"words", 40}}}, {"version", 2}}));

    // Version 0 is declined by the function, which ends in the defaults and the same message as
    // having no function.
    ASSERT_TRUE(db.set(kKey, R"({"state":{"title":"Kafe"},"version":0})"));
    PersistedStore<Draft> declined(db, withMigration);
    EXPECT_EQ(declined.get(), Draft{});
    EXPECT_EQ(
        diagnostics.lines().back(),
        "[lumra] lumra.draft: State loaded from storage couldn't be migrated since no migrate function was provided");
}

TEST_F(PersistedStoreTest, WithoutADatabaseTheStoreWorksInMemoryAndWarnsOnEachUpdate) {
    KeyValueStore unavailable(fail("the state database could not be opened: disk missing"));
    PersistedStore<Draft> store(unavailable, schema());
    EXPECT_EQ(store.get(), Draft{});
    EXPECT_EQ(diagnostics.lines().size(), 1u);  // the failed read

    // Each failed update changes the state in memory and adds one line, so the failed read and two
    // updates make three, and lines[2] belongs to the second update.
    for (int words = 1; words <= 2; ++words) {
        auto written = store.update([words](Draft& state) { state.words = words; });
        EXPECT_FALSE(written);
        EXPECT_EQ(store.get().words, words);
    }
    const auto lines = diagnostics.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        lines[2],
        "[lumra] lumra.draft: the change is kept in memory only: the state database could not be opened: disk missing");
}

}  // namespace
}  // namespace lumra::app
