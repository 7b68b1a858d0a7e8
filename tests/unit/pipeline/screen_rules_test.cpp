// What the pipeline's screens are told to show: the quality gates strip, the
// error screen's ways on, and the specification without its blocks.

#include <gtest/gtest.h>

#include "app/pipeline/error_choices.h"
#include "app/pipeline/quality_gates.h"

namespace lumra::test {
namespace {

using app::GateProgress;
using app::PipelineStatus;

// Flattens the gate list into one letter per gate, in list order, so that a whole strip compares
// as a short string: D for done, A for active and a dash for any other progress. A status without
// gates gives "none". Healing, for example, gives "DDA-A": two gates done, the third and fifth
// active together, the fourth still to come.
std::string strip(PipelineStatus status) {
    const auto gates = app::qualityGates(status);
    if (!gates) return "none";
    std::string shown;
    for (const auto& [gate, progress] : *gates)
        shown += progress == GateProgress::Done ? 'D' : progress == GateProgress::Active ? 'A' : '-';
    return shown;
}

TEST(QualityGates, EachStatusShowsWhereTheFiveGatesStand) {
    // spec, build, test, review, observe
    const std::vector<std::pair<PipelineStatus, std::string>> cases{
        {PipelineStatus::Idle, "none"},      {PipelineStatus::Checking, "none"}, {PipelineStatus::Spec, "A----"},
        {PipelineStatus::ReviewSpec, "D----"}, {PipelineStatus::Building, "DA---"}, {PipelineStatus::Testing, "DDA--"},
        {PipelineStatus::Healing, "DDA-A"},  {PipelineStatus::Reviewing, "DDDAD"}, {PipelineStatus::Done, "none"},
        {PipelineStatus::Error, "none"},     {PipelineStatus::Interrupted, "none"},
    };
    for (const auto& [status, expected] : cases) EXPECT_EQ(strip(status), expected) << enumName(status);
    // The letters don't say which gate they stand for, so the names at both ends of the list are
    // checked here.
    const auto order = app::qualityGates(PipelineStatus::Spec).value();
    EXPECT_EQ(enumName(order.front().gate), "spec");
    EXPECT_EQ(enumName(order.back().gate), "observe");
}

TEST(ErrorChoices, TheWaysOnDependOnWhatFailedAndWhatIsSaved) {
    using app::ErrorKind;
    // The states below are copies that each change a little, so their order matters: a copy takes
    // over what its source holds at that point. The budget state has a project id only because it
    // starts from the saved product.
    app::PipelineState failedBuild;
    failedBuild.status = PipelineStatus::Error;
    failedBuild.error = "credit balance is too low";
    failedBuild.projectDir = "/home/u/LumraProjects/randevu";
    failedBuild.spec = "# Randevu";
    app::PipelineState savedProduct = failedBuild;
    savedProduct.currentProjectId = "p1";
    app::PipelineState budget = savedProduct;
    budget.error = "claude-budget-reached";
    app::PipelineState unfinished = failedBuild;
    unfinished.error = "claude-max-turns";
    app::PipelineState noFolder = failedBuild;
    noFolder.projectDir.reset();

    struct Case {
        const char* name;
        app::PipelineState state;
        // Passed to errorChoices as an argument of its own, which lets the same failed build run
        // once as Billing and once as Config.
        ErrorKind kind;
        bool resume;
        // Empty when no way back to a product is expected.
        std::optional<app::ButtonRank> back;
        std::string_view reset;
    };
    const std::vector<Case> cases{
        {"a failed build resumes", failedBuild, ErrorKind::Billing, true, std::nullopt, "build.error.restart"},
        {"a config problem needs a setting first", failedBuild, ErrorKind::Config, false, std::nullopt,
         "build.error.restart"},
        {"nothing to resume without a folder", noFolder, ErrorKind::Generic, false, std::nullopt, "build.error.retry"},
        {"a saved product is the way back", savedProduct, ErrorKind::Generic, false, app::ButtonRank::Primary,
         "build.error.restart"},
        {"a spent budget never resumes", budget, ErrorKind::Generic, false, app::ButtonRank::Primary,
         "build.error.restart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto choices = app::errorChoices(c.state, c.kind);
        EXPECT_EQ(choices.resumeLane.has_value(), c.resume);
        // The hint is expected exactly where a resume lane is.
        EXPECT_EQ(choices.hint.has_value(), c.resume);
        EXPECT_EQ(choices.backToProduct, c.back);
        EXPECT_EQ(choices.resetLabel, c.reset);
        EXPECT_EQ(choices.heading, "build.error.heading");
        // No row above is Transient, so this expects false each time; the true case follows the
        // loop.
        EXPECT_EQ(choices.testConnection, c.kind == ErrorKind::Transient);
    }
    // Kept out of the table because the loop expects the ordinary heading for every row.
    EXPECT_EQ(app::errorChoices(unfinished, ErrorKind::Generic).heading, "build.error.incompleteHeading");
    EXPECT_TRUE(app::errorChoices(failedBuild, ErrorKind::Transient).testConnection);
}

TEST(PipelineSnapshot, TheSpecificationIsShownWithoutItsBlocks) {
    app::PipelineState state;
    // Without a specification the key is still there and holds null; at() would throw if it were
    // missing.
    EXPECT_TRUE(toJson(state).at("specForDisplay").is_null());
    state.spec = "# Kafe\n\nMenü.\n\n```json\n{\"backend\":false,\"plan\":[\"a\"]}\n```\n\n```json\n{\"x\":1}\n```\n";
    // Only the first block goes. The two line breaks before it and the two after it stay, which
    // makes four in a row, while the one at the very end is dropped.
    EXPECT_EQ(toJson(state).at("specForDisplay"), "# Kafe\n\nMenü.\n\n\n\n```json\n{\"x\":1}\n```");
}

}  // namespace
}  // namespace lumra::test
