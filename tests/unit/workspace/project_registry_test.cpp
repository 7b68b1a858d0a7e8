/*
 * Checks the list of project records kept as one JSON value in a key-value store. The tests change
 * it through a ProjectRegistry, then look at both sides: the typed records the registry returns
 * and the raw JSON it wrote. Between them they pin the order of records, what an update may touch,
 * how the heal log is trimmed, and that stored data the registry cannot interpret survives a
 * rewrite.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/captured_diagnostics.h"
#include "app/workspace/project_registry.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kHour = 3'600'000;
// A fixed time in milliseconds, so ages in the heal log can be written as whole multiples of
// kHour.
constexpr std::int64_t kNow = 1'765'771'200'000;

// The directory is only a string here; nothing is created on disk. The test that needs a real
// folder sets its own path.
ProjectRecord record(std::string id, std::string idea) {
    ProjectRecord r;
    r.id = std::move(id);
    r.idea = std::move(idea);
    r.projectDir = "/home/a/LumraProjects/" + r.id;
    return r;
}

std::vector<std::string> ids(const ProjectRegistry& registry) {
    std::vector<std::string> out;
    for (const auto& r : registry.get().projects) out.push_back(r.id);
    return out;
}

// Members are initialised in declaration order, and that order matters: file needs home, and db
// needs file. Each test gets a fresh home and therefore an empty store.
class ProjectRegistryTest : public ::testing::Test {
protected:
    // Reads the store directly instead of asking the registry, so a test sees exactly what was
    // written, including entries the registry hides.
    Json storedProjects() const {
        return Json::parse(db.get(ProjectRegistry::kKey).value().value())["state"]["projects"];
    }
    // Call this before constructing the registry that should see the data. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void store(const Json& projects) {
        const Json envelope = {{"state", {{"projects", projects}}}, {"version", 1}};
        ASSERT_TRUE(db.set(ProjectRegistry::kKey, envelope.dump()));
    }

    test::TempHome home;
    fs::path file = home.path() / "state.db";
    KeyValueStore db{file};
    std::int64_t now = kNow;
    test::CapturedDiagnostics diagnostics;
};

TEST_F(ProjectRegistryTest, AddPutsTheRecordFirstAndReplacesOneWithTheSameId) {
    {
        ProjectRegistry registry(db);
        ASSERT_TRUE(registry.add(record("a", "kafe")));
        ASSERT_TRUE(registry.add(record("b", "berber")));
        // Adding "a" again replaces the old record and moves it ahead of "b", so the order goes
        // from b, a to a, b with no duplicate.
        ASSERT_TRUE(registry.add(record("a", "kafe menüsü")));
        EXPECT_EQ(ids(registry), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(registry.get().projects[0].idea, "kafe menüsü");
        EXPECT_FALSE(registry.add(record("", "no id")));
    }
    // A second store on the same file shows that the changes reached the disk and not just the
    // first registry's memory.
    KeyValueStore reopened(file);
    ProjectRegistry registry(reopened);
    EXPECT_EQ(ids(registry), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(registry.get().projects[0].idea, "kafe menüsü");
}

TEST_F(ProjectRegistryTest, UpdateMergesTheGivenMembersIntoThatRecordOnly) {
    ProjectRegistry registry(db);
    auto original = record("a", "kafe");
    original.costUsd = 1.5;
    original.hasBackend = true;
    ASSERT_TRUE(registry.add(original));
    ASSERT_TRUE(registry.add(record("b", "berber")));

    // The patch also carries an id, which must be ignored: the id is the key the record is found
    // by. The outer braces around the feature make an array holding one object.
    ASSERT_TRUE(registry.update("a", {{"deployUrl", "https://kafe-menu.lumra.app"},
                                      {"features", {{{"name", "Menü"}, {"status", "planned"}}}},
                                      {"costUsd", 2.25},
                                      {"id", "hijacked"}}));
    // Record "a" sits at index 1 because "b" was added later and went to the front; an update does
    // not move a record.
    const auto a = registry.get().projects[1];
    EXPECT_EQ(a.id, "a");
    EXPECT_EQ(a.deployUrl, "https://kafe-menu.lumra.app");
    EXPECT_EQ(a.features, (std::vector<Feature>{{"Menü", FeatureStatus::Planned}}));
    EXPECT_DOUBLE_EQ(a.costUsd, 2.25);
    EXPECT_TRUE(a.hasBackend);  // untouched members stay
    EXPECT_EQ(registry.get().projects[0], record("b", "berber"));

    // An unknown id counts as success and changes nothing, whereas a patch that is not a JSON
    // object is refused.
    const auto before = registry.get();
    ASSERT_TRUE(registry.update("missing", {{"idea", "x"}}));
    EXPECT_EQ(registry.get(), before);
    EXPECT_FALSE(registry.update("a", Json::array()));
}

TEST_F(ProjectRegistryTest, RemoveDropsTheEntryButNeverTheFolder) {
    ProjectRegistry registry(db);
    auto product = record("a", "kafe");
    product.projectDir = (home.projectsRoot() / "kafe-1a2b").string();
    fs::create_directories(product.projectDir);
    ASSERT_TRUE(registry.add(product));
    ASSERT_TRUE(registry.add(record("b", "berber")));
    ASSERT_TRUE(registry.remove("a"));
    EXPECT_EQ(ids(registry), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(fs::is_directory(product.projectDir));
    EXPECT_EQ(storedProjects().size(), 1u);
}

TEST_F(ProjectRegistryTest, HealLogKeepsNinetyDaysAndAtMostTwoHundredEntries) {
    // The injected clock reads the fixture's now, so the test moves time forward by changing that
    // field.
    ProjectRegistry registry(db, [this] { return now; });
    auto product = record("a", "kafe");
    // Ninety days are 2160 hours, so the entry 2161 hours old is dropped on the next recorded heal
    // and the one at 2000 hours stays.
    product.healLog = {kNow - 2161 * kHour, kNow - 2000 * kHour, kNow - 800 * kHour, kNow - 700 * kHour};
    ASSERT_TRUE(registry.add(product));
    ASSERT_TRUE(registry.recordHealSuccess("a"));
    const auto log = registry.get().projects[0].healLog;
    EXPECT_EQ(log, (std::vector<std::int64_t>{kNow - 2000 * kHour, kNow - 800 * kHour, kNow - 700 * kHour, kNow}));
    // The recent count uses a shorter window than the log: the heals at 700 hours and at kNow
    // count, the one at 800 hours does not.
    EXPECT_EQ(countRecentHeals(log, kNow), 2u);

    // Each pass adds one entry a millisecond later. Of the 250 new ones the last 200 remain, from
    // kNow + 51 to kNow + 250, and the older entries are pushed out.
    for (int i = 0; i < 250; ++i) {
        ++now;
        ASSERT_TRUE(registry.recordHealSuccess("a"));
    }
    const auto full = registry.get().projects[0].healLog;
    ASSERT_EQ(full.size(), 200u);
    EXPECT_EQ(full.back(), kNow + 250);
    EXPECT_EQ(full.front(), kNow + 51);
}

TEST_F(ProjectRegistryTest, MembersThisBuildDoesNotKnowSurviveChanges) {
    const Json stored = {{"id", "a"},
                         {"idea", "kafe"},
                         {"projectDir", "/home/a/LumraProjects/kafe-1a2b"},
                         {"spec", nullptr},
                         {"costUsd", 0.75},
                         {"createdAt", 1700000000000},
                         {"syncedAt", 1700000005000},
                         {"futureBlock", {{"nested", {1, 2, 3}}}}};
    store(Json::array({stored}));
    ProjectRegistry registry(db);
    ASSERT_EQ(ids(registry), (std::vector<std::string>{"a"}));
    EXPECT_EQ(registry.get().projects[0].createdAt, 1700000000000);
    ASSERT_TRUE(registry.update("a", {{"summary", "Menü hazır."}}));

    // The update rewrote the entry, yet members without a typed field, such as futureBlock, come
    // back unchanged, and a stored null stays null.
    const Json written = storedProjects()[0];
    EXPECT_EQ(written["syncedAt"], 1700000005000);
    EXPECT_EQ(written["futureBlock"], stored["futureBlock"]);
    EXPECT_EQ(written["summary"], "Menü hazır.");
    EXPECT_EQ(written["costUsd"], 0.75);
    EXPECT_TRUE(written["spec"].is_null());
    EXPECT_FALSE(written.contains("deployUrl"));  // an unset optional member is left out
}

TEST_F(ProjectRegistryTest, EntriesThatAreNotRecordsAreKeptButNotShown) {
    const Json broken = {{"idea", "kimliksiz"}};
    // Three kinds of damage: a record with an id but two unusable members, a bare number, and an
    // object without an id. Only the first can be shown as a record.
    store(Json::array({{{"id", "a"}, {"idea", "kafe"}, {"testStatus", "weird"}, {"costUsd", "çok"}}, 42, broken}));
    ProjectRegistry registry(db);
    ASSERT_EQ(ids(registry), (std::vector<std::string>{"a"}));
    EXPECT_EQ(registry.get().projects[0].testStatus, std::nullopt);  // damaged members keep their defaults
    EXPECT_DOUBLE_EQ(registry.get().projects[0].costUsd, 0);
    // Both unusable entries are reported together in a single line.
    ASSERT_EQ(diagnostics.lines().size(), 1u);
    EXPECT_NE(diagnostics.lines()[0].find("2 stored entries"), std::string::npos) << diagnostics.lines()[0];
    EXPECT_EQ(registry.snapshot()["projects"].size(), 1u);

    // Adding a record rewrites the list, which gives b, a, 42, broken: the hidden entries follow
    // the visible ones instead of being lost.
    ASSERT_TRUE(registry.add(record("b", "berber")));
    const Json written = storedProjects();
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[0]["id"], "b");
    EXPECT_EQ(written[2], 42);
    EXPECT_EQ(written[3], broken);
}

}  // namespace
}  // namespace lumra::app
