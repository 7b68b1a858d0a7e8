// What the building screen says while a change runs: applying it, or which
// repair it is and what about.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/product/screen/change_heading.h"

namespace lumra::test {
namespace {

using app::ChangeHeading;
using app::ChangeHeadingKind;
using app::HealSummary;
using app::HealSummaryKind;
using app::RepairTopic;

// Stands for a change in progress: Building status together with the Iterate phase. A summary
// turns the change into a repair, and without one both repair fields stay empty, which the first
// case expects to read as Applying.
app::PipelineState changing(std::optional<HealSummary> summary) {
    app::PipelineState state;
    state.status = app::PipelineStatus::Building;
    state.phaseMode = app::PhaseMode::Iterate;
    state.selfHealSummary = std::move(summary);
    // The text is read from the state because the parameter was moved from on the line before.
    if (state.selfHealSummary) state.selfHealFlow = state.selfHealSummary->text;
    return state;
}

TEST(ChangeHeading, ARepairOfALiveFlowNamesTheAreaTheFounderKnows) {
    struct Case {
        std::optional<HealSummary> summary;
        const char* language;
        ChangeHeading heading;
    };
    // A known flow gets a label in the given language and casing: with "tr", "GİRİŞ" becomes
    // "Giriş", its dotted capitals turning into plain i. An unknown or empty flow falls back to
    // Generic with no text. A report keeps its own words, with each run of spaces or newlines
    // reduced to one space.
    const std::vector<Case> cases{
        {std::nullopt, "en", {ChangeHeadingKind::Applying, std::nullopt, ""}},
        {HealSummary{HealSummaryKind::Flow, "checkout"}, "en", {ChangeHeadingKind::Heal, RepairTopic::Flow, "Checkout"}},
        {HealSummary{HealSummaryKind::Flow, "GİRİŞ"}, "tr", {ChangeHeadingKind::Heal, RepairTopic::Flow, "Giriş"}},
        // A name of the product's own is the visitors' text: not shown.
        {HealSummary{HealSummaryKind::Flow, "save_listing"}, "en", {ChangeHeadingKind::Heal, RepairTopic::Generic, ""}},
        {HealSummary{HealSummaryKind::Flow, ""}, "en", {ChangeHeadingKind::Heal, RepairTopic::Generic, ""}},
        {HealSummary{HealSummaryKind::Report, "The   button\nis broken"}, "en",
         {ChangeHeadingKind::Heal, RepairTopic::Report, "The button is broken"}},
    };
    for (const auto& each : cases) {
        const auto heading = app::changeHeading(changing(each.summary), each.language);
        // Fatal on purpose: the next line dereferences the heading.
        ASSERT_TRUE(heading.has_value());
        EXPECT_EQ(*heading, each.heading) << (each.summary ? each.summary->text : "no repair");
    }
    // The shown text need not resemble the flow's id: "login" comes out as "Sign-in".
    const auto flow = app::changeHeading(changing(HealSummary{HealSummaryKind::Flow, "login"}), "en");
    EXPECT_EQ(app::toJson(*flow), (app::Json{{"kind", "heal"}, {"what", "flow"}, {"text", "Sign-in"}}));
    EXPECT_FALSE(app::changeHeading(app::PipelineState{}, "en").has_value()) << "no change runs";
}

}  // namespace
}  // namespace lumra::test
