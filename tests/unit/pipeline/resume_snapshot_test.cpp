/*
 * Checks the record that lets a stopped build be taken up again after a restart. ResumeSnapshot
 * writes selected members of the pipeline's state as one JSON object into the key-value store and
 * reads them back, with defaults for damaged ones. Folder, spec and client id are its core:
 * without them nothing is written, and nothing is read. initialPipelineState turns a readable
 * record into an interrupted build, or into an error when the budget is used up, and otherwise
 * starts idle.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/pipeline/pipeline_start.h"
#include "app/pipeline/resume_snapshot.h"
#include "app/captured_diagnostics.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::Json;
using app::PipelineState;
using app::ResumeSnapshot;

// Must be the key ResumeSnapshot uses itself, since the tests read and plant records under it
// directly.
constexpr const char* kKey = "lumra.build.resume";

// A build that stopped half-way, with every recorded member away from its
// default.
PipelineState halfwayBuild() {
    // A member added to the record needs a value here, a line in recordedPart and its name in the
    // test's list; left at its default, its loss on the way would go unnoticed.
    PipelineState state;
    state.status = app::PipelineStatus::Building;
    state.idea = "Randevu sayfası";
    state.spec = "# Randevu\n\n```json\n{\"backend\": true}\n```";
    state.projectDir = "/home/u/LumraProjects/randevu";
    state.projectType = app::ProjectType::Web;
    state.buildQuality = app::BuildQuality::Best;
    state.plan = {"Sayfalar", "Veri"};
    state.referenceImages = {"/tmp/a.png"};
    state.referenceUrl = "https://example.com";
    state.brandImages = {"/tmp/logo.svg"};
    // Differs from the scaffold's 6.5 so that mixing up the two costs would show.
    state.costUsd = 0.42;
    state.buildClientId = "5b0c0c55-2f5c-4d6e-9a57-0c1f4b0f3d21";
    state.backendProvisioned = true;
    state.scaffoldResult = app::ScaffoldResult{"Kuruldu.", 6.5};
    state.scaffoldPartial = true;
    state.scaffoldCostUsd = 6.5;
    state.scaffoldPasses = 3;
    state.migrationsApplied = true;
    state.buildModel = "claude-fable-5";
    state.hasBackend = state.hasStorage = state.hasPayments = true;
    state.isPwa = state.isMultiplayer = state.isAdmin = true;
    // Not part of the record.
    state.error = "claude-max-turns";
    // Given values on purpose: if these got into the record, the comparison with recordedPart or
    // the list of names would catch it.
    state.decisionClientId = "d-1";
    state.planStep = 2;
    return state;
}

// `state` as a read gives it back: the recorded members, all else default.
PipelineState recordedPart(const PipelineState& state) {
    // The status isn't copied either: Building comes back as the default, and initialPipelineState
    // chooses the new one.
    PipelineState out;
    out.idea = state.idea;
    out.spec = state.spec;
    out.projectDir = state.projectDir;
    out.projectType = state.projectType;
    out.buildQuality = state.buildQuality;
    out.plan = state.plan;
    out.referenceImages = state.referenceImages;
    out.referenceUrl = state.referenceUrl;
    out.brandImages = state.brandImages;
    out.costUsd = state.costUsd;
    out.buildClientId = state.buildClientId;
    out.backendProvisioned = state.backendProvisioned;
    out.scaffoldResult = state.scaffoldResult;
    out.scaffoldPartial = state.scaffoldPartial;
    out.scaffoldCostUsd = state.scaffoldCostUsd;
    out.scaffoldPasses = state.scaffoldPasses;
    out.migrationsApplied = state.migrationsApplied;
    out.buildModel = state.buildModel;
    out.hasBackend = state.hasBackend;
    out.hasStorage = state.hasStorage;
    out.hasPayments = state.hasPayments;
    out.isPwa = state.isPwa;
    out.isMultiplayer = state.isMultiplayer;
    out.isAdmin = state.isAdmin;
    return out;
}

// The view's snapshot leaves out the members only the pipeline reads.
void expectSameState(const PipelineState& actual, const PipelineState& expected) {
    // Comparing the JSON covers the many members the view sees in one go. One that toJson leaves
    // out has to be compared by hand below, or a difference in it passes unseen.
    EXPECT_EQ(app::toJson(actual), app::toJson(expected));
    EXPECT_EQ(actual.scaffoldResult, expected.scaffoldResult);
    EXPECT_EQ(actual.buildModel, expected.buildModel);
}

class ResumeSnapshotTest : public ::testing::Test {
protected:
    // Goes straight to the store, past ResumeSnapshot::write, so tests can plant records that
    // write would not produce.
    void store(const std::string& text) { ASSERT_TRUE(db.set(kKey, text).ok()); }
    void store(const Json& record) { store(record.dump()); }
    // An empty optional means there is no record. A failure of the store itself is a different
    // thing, and value() doesn't expect one here.
    std::optional<std::string> stored() const { return db.get(kKey).value(); }

    // A record with only the three members a resumable build needs.
    static Json minimalRecord() {
        return {{"projectDir", "/home/u/LumraProjects/x"}, {"spec", "# X"}, {"buildClientId", "c-1"}};
    }

    // The order matters: the database file lies in home, and snapshot works on db. Destruction
    // runs the other way round, so db is gone before its folder's owner.
    TempHome home;
    CapturedDiagnostics diagnostics;
    app::KeyValueStore db{home.path() / "state.db"};
    ResumeSnapshot snapshot{db};
};

TEST_F(ResumeSnapshotTest, RecordsTheBuildAsAPlainObjectAndReadsItBack) {
    const PipelineState build = halfwayBuild();
    snapshot.write(build);

    const Json record = Json::parse(stored().value());
    std::set<std::string> names;
    for (const auto& [name, value] : record.items()) names.insert(name);
    // The whole set is compared, so a member that slips into the record fails the test just like a
    // missing one.
    EXPECT_EQ(names, (std::set<std::string>{
                         "idea", "spec", "projectDir", "projectType", "buildQuality", "plan", "referenceImages",
                         "referenceUrl", "brandImages", "costUsd", "buildClientId", "backendProvisioned", "scaffold",
                         "scaffoldPartial", "scaffoldCostUsd", "scaffoldPasses", "migrationsApplied", "buildModel",
                         "hasBackend", "hasStorage", "hasPayments", "isPwa", "isMultiplayer", "isAdmin"}));
    // The result is stored under "scaffold", not under the state's name scaffoldResult.
    EXPECT_EQ(record["scaffold"], (Json{{"text", "Kuruldu."}, {"costUsd", 6.5}}));

    const auto restored = snapshot.read();
    ASSERT_TRUE(restored);
    expectSameState(*restored, recordedPart(build));

    // Removing must leave no entry at all, not an empty one, and a later read then reports no
    // build.
    snapshot.remove();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(snapshot.read());
}

TEST_F(ResumeSnapshotTest, WritesNothingWithoutFolderSpecAndClientId) {
    // The explicit std::string picks the overload: a bare literal converts equally well to Json
    // and would be ambiguous. The text isn't a valid record, so a write of any kind would change
    // it.
    store(std::string("earlier"));
    // Each function takes away one of the three core members. An empty spec counts as a missing
    // one, and an incomplete build leaves the earlier record as it was, neither overwritten nor
    // removed.
    const std::vector<void (*)(PipelineState&)> lacks{
        [](PipelineState& s) { s.projectDir.reset(); }, [](PipelineState& s) { s.spec = ""; },
        [](PipelineState& s) { s.buildClientId.reset(); }};
    for (const auto& lack : lacks) {
        PipelineState state = halfwayBuild();
        lack(state);
        snapshot.write(state);
        EXPECT_EQ(stored(), "earlier");
    }
}

TEST_F(ResumeSnapshotTest, AFailedWriteIsOnlyReported) {
    // A store built from an error fails its operations with that error.
    app::KeyValueStore broken(Error{"disk unavailable"});
    ResumeSnapshot onBroken(broken);
    // The write gives its caller no sign of the failure, since a build shouldn't end because its
    // record couldn't be saved. The reason has to reach the diagnostics instead.
    onBroken.write(halfwayBuild());
    EXPECT_FALSE(onBroken.read());
    ASSERT_FALSE(diagnostics.lines().empty());
    EXPECT_NE(diagnostics.lines().front().find("disk unavailable"), std::string::npos);
}

TEST_F(ResumeSnapshotTest, ARecordWithoutItsCoreIsNoBuild) {
    const auto without = [](const char* name) {
        Json record = minimalRecord();
        record.erase(name);
        return record.dump();
    };
    const auto with = [](const char* name, Json value) {
        Json record = minimalRecord();
        record[name] = std::move(value);
        return record.dump();
    };
    // The records fail at different stages: text that doesn't parse, JSON that isn't an object, a
    // core member that is absent, and one that is empty or of the wrong type.
    const std::vector<std::string> records{
        "not json {", "[]", "null", "{}", without("projectDir"), without("spec"), without("buildClientId"),
        with("spec", ""), with("projectDir", 5), with("buildClientId", nullptr),
    };
    for (const auto& record : records) {
        store(record);
        EXPECT_FALSE(snapshot.read()) << record;
        // An unreadable record must start the app as if there were none, with no half-restored
        // state.
        expectSameState(app::initialPipelineState(snapshot), PipelineState{});
    }
}

TEST_F(ResumeSnapshotTest, DamagedMembersReadAsTheirDefaults) {
    Json record = minimalRecord();
    // Overwrites only the members listed, so the three core members stay intact and the record
    // still counts as a build. Values aren't converted: the text "3" is no cost and the number 1
    // is not true. A negative scaffoldCostUsd matters because it would stretch the budget: taken
    // as spent, -20 would leave 32 USD under the standard limit of 12.
    record.update(Json{{"idea", 5},
                       {"projectType", "desktop"},
                       {"buildQuality", "ultra"},
                       {"plan", "one step"},
                       {"referenceImages", {"/tmp/a.png", 7}},
                       {"costUsd", "3"},
                       {"backendProvisioned", "yes"},
                       {"scaffold", {{"text", 3}}},
                       {"scaffoldCostUsd", -20},
                       {"scaffoldPasses", 2.5},
                       {"buildModel", ""},
                       {"hasBackend", 1}});
    store(record);

    const auto restored = snapshot.read();
    ASSERT_TRUE(restored);
    PipelineState expected;
    expected.projectDir = "/home/u/LumraProjects/x";
    expected.spec = "# X";
    expected.buildClientId = "c-1";
    // A list is repaired entry by entry: the number 7 is dropped and the path beside it survives.
    // The text given for plan isn't a list, so the whole plan is empty.
    expected.referenceImages = {"/tmp/a.png"};
    expectSameState(*restored, expected);

    // Besides the fraction 2.5 above, a negative count, one too large for a 32-bit int and a count
    // given as text read as 0.
    for (const Json& passes : {Json(-1), Json(1e12), Json("3")}) {
        record["scaffoldPasses"] = passes;
        store(record);
        EXPECT_EQ(snapshot.read().value().scaffoldPasses, 0) << passes;
    }
}

TEST_F(ResumeSnapshotTest, StartsFromTheRecordedBuild) {
    EXPECT_EQ(app::initialPipelineState(snapshot).status, app::PipelineStatus::Idle);

    struct Case {
        const char* name;
        bool partial;
        double spent;
        int passes;
        app::BuildQuality quality;
        app::PipelineStatus status;
    };
    using Q = app::BuildQuality;
    using S = app::PipelineStatus;
    // The budget is asked only while the scaffold is partial, which is why 30 USD and 9 passes
    // still lead to Interrupted when it is finished. Otherwise the limits of withinBudget apply:
    // 20 USD is under the 24 of a best build, 12 USD reaches the standard limit, and 8 passes are
    // too many at any price.
    const std::vector<Case> cases{
        {"unfinished, money and passes left", true, 11.9, 7, Q::Standard, S::Interrupted},
        {"finished passes are never out of budget", false, 30, 9, Q::Standard, S::Interrupted},
        {"best builds may spend twice as much", true, 20, 3, Q::Best, S::Interrupted},
        {"budget spent", true, 12, 3, Q::Standard, S::Error},
        {"passes used up", true, 2, 8, Q::Best, S::Error},
    };
    for (const auto& c : cases) {
        PipelineState build = halfwayBuild();
        build.scaffoldPartial = c.partial;
        build.scaffoldCostUsd = c.spent;
        build.scaffoldPasses = c.passes;
        build.buildQuality = c.quality;
        snapshot.write(build);
        // Taken before the start is computed, so that the last check can tell whether that step
        // changed or removed the record.
        const std::string recorded = stored().value();

        const PipelineState start = app::initialPipelineState(snapshot);
        PipelineState expected = recordedPart(build);
        // Neither the status nor the phase is in the record, so both are set on top of the part
        // that was read back.
        expected.status = c.status;
        expected.phaseMode = app::PhaseMode::Build;
        // Money and passes share this one error code.
        if (c.status == S::Error) expected.error = "claude-budget-reached";
        // expectSameState reports its own lines on a failure, so the trace is what tells the cases
        // apart.
        SCOPED_TRACE(c.name);
        expectSameState(start, expected);
        // Kept in both cases: before the build is in the registry, the record
        // is the only way back to its folder.
        EXPECT_EQ(stored(), recorded);
    }
}

}  // namespace
}  // namespace lumra::test
