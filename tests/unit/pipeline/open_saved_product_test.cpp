/*
 * Checks how a saved product is put back into the pipeline. openSavedProduct first resets the
 * pipeline and fills it from the stored record, then hands a re-read of the product's folder to a
 * background runner. The tests hold that work in a queue, so they can look at the state before it
 * runs or open another product in between. The re-read may change the state only while its own
 * product is still the open one.
 */
#include "app/pipeline/open_saved_product.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

class OpenSavedProduct : public ::testing::Test {
protected:
    // The folder is created but left empty, so a re-read finds no spec or changelog unless the
    // test writes them. The stored spec and the Done feature differ from what the tests put into
    // files, which shows where a value came from.
    app::ProjectRecord record(const std::string& id, const std::string& folder) {
        app::ProjectRecord saved;
        saved.id = id;
        saved.idea = "Kafe menü sitesi";
        saved.projectDir = (home_.projectsRoot() / folder).string();
        saved.spec = "# Eski spec";
        saved.features = {{"Menü", app::FeatureStatus::Done}};
        saved.costUsd = 3.5;
        saved.hasBackend = true;
        saved.providedSecrets = {"STRIPE_SECRET_KEY"};
        saved.reviewVerdict = app::ReviewVerdict::Issues;
        saved.reviewSeverity = app::ReviewSeverity::Low;
        saved.deployUrl = "https://kafe-menu.example.app";
        fs::create_directories(saved.projectDir);
        return saved;
    }

    // Holds background work until the test runs it.
    app::BackgroundRunner deferred() {
        return [this](std::function<void()> work) { pending_.push_back(std::move(work)); };
    }
    void runPending() {
        // Work run here must not queue more through deferred(): growing the vector would
        // invalidate the loop's iterators.
        for (auto& work : pending_) work();
        pending_.clear();
    }

    TempHome home_;
    app::PipelineStore pipeline_;
    std::vector<std::function<void()>> pending_;
};

TEST_F(OpenSavedProduct, ResetsThePipelineAndLoadsTheRecordAsDone) {
    // Leaves traces of another build that the record has no values for, so that a missing reset
    // shows in error and plan.
    pipeline_.update([](app::PipelineState& state) {
        state.status = app::PipelineStatus::Error;
        state.error = "claude-max-turns";
        state.plan = {"a"};
    });
    app::ProjectRecord saved = record("p1", "kafe");
    // The queued re-read isn't run in this test, so the checks see the record alone.
    app::openSavedProduct(pipeline_, saved, deferred());
    auto state = pipeline_.get();
    EXPECT_EQ(state.status, app::PipelineStatus::Done);
    EXPECT_FALSE(state.error);
    EXPECT_TRUE(state.plan.empty());
    EXPECT_EQ(state.currentProjectId, "p1");
    EXPECT_EQ(state.buildClientId, "p1");
    EXPECT_EQ(state.projectDir, saved.projectDir);
    EXPECT_EQ(state.costUsd, 3.5);
    EXPECT_TRUE(state.hasBackend);
    EXPECT_EQ(state.providedSecrets, saved.providedSecrets);
    ASSERT_TRUE(state.reviewResult);
    EXPECT_EQ(state.reviewResult->verdict, app::ReviewVerdict::Issues);
    EXPECT_EQ(state.reviewResult->severity, app::ReviewSeverity::Low);
    EXPECT_EQ(state.deployStatus, app::DeployStatus::Done);
    EXPECT_EQ(state.deployUrl, saved.deployUrl);

    // A stale deployment hides the address although the record still has it, and without a verdict
    // there is no review result even though the severity is still Low. Both were set by the first
    // opening, so this also shows that they are cleared.
    saved.deployStale = true;
    saved.reviewVerdict.reset();
    app::openSavedProduct(pipeline_, saved, deferred());
    state = pipeline_.get();
    EXPECT_EQ(state.deployStatus, app::DeployStatus::Idle);
    EXPECT_FALSE(state.deployUrl);
    EXPECT_FALSE(state.reviewResult);
}

TEST_F(OpenSavedProduct, TheFolderReReadAppliesOnlyToTheProductStillOpen) {
    const auto first = record("p1", "kafe");
    std::ofstream(fs::path(first.projectDir) / "LUMRA-SPEC.md")
        << "# Yeni spec\n\n```json\n{\"features\":[{\"name\":\"Sipariş\",\"status\":\"planned\"}]}\n```\n";
    std::ofstream(fs::path(first.projectDir) / "LUMRA-CHANGELOG.md") << "2026-12-01: ilk sürüm\n";

    app::openSavedProduct(pipeline_, first, deferred());
    runPending();
    auto state = pipeline_.get();
    // The features now come from the JSON block in the file, replacing the stored "Menü", and the
    // changelog has lost its trailing newline.
    EXPECT_TRUE(state.spec->starts_with("# Yeni spec"));
    ASSERT_EQ(state.features.size(), 1u);
    EXPECT_EQ(state.features[0].name, "Sipariş");
    EXPECT_EQ(state.changelog, "2026-12-01: ilk sürüm");

    // The user opens another product before the first one's files are read.
    app::openSavedProduct(pipeline_, first, deferred());
    const auto second = record("p2", "berber");
    app::openSavedProduct(pipeline_, second, deferred());
    // Both re-reads run now, the first product's before the second's. The first finds p2 open and
    // has to drop its result, or "# Yeni spec" would end up in the wrong product.
    runPending();
    state = pipeline_.get();
    EXPECT_EQ(state.currentProjectId, "p2");
    EXPECT_EQ(state.spec, "# Eski spec");
    EXPECT_EQ(state.features, second.features);
    EXPECT_EQ(state.changelog, "");  // the second folder has no changelog
}

TEST_F(OpenSavedProduct, AnEmptySpecFileKeepsTheStoredSpec) {
    const auto saved = record("p1", "kafe");
    // Whitespace alone counts as empty. The features stay as well, since a file without a JSON
    // block has none to offer.
    std::ofstream(fs::path(saved.projectDir) / "LUMRA-SPEC.md") << "  \n";
    app::openSavedProduct(pipeline_, saved, deferred());
    runPending();
    EXPECT_EQ(pipeline_.get().spec, "# Eski spec");
    EXPECT_EQ(pipeline_.get().features, saved.features);
}

}  // namespace
}  // namespace lumra::test
