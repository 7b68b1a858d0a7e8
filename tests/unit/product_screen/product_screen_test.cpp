// The product screen's rules: how the product is judged at the top, which
// tabs it has and which need attention, what the header says about the live
// product, and the texts made from its data.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/product/screen/pipeline_view.h"
#include "app/product/screen/product_screen.h"
#include "app/product/screen/screen_texts.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

// Milliseconds in a day: 24 * 3,600,000 = 86,400,000, the same unit as kNow.
constexpr std::int64_t kDay = 24 * 3'600'000;
// A fixed clock, so that ages counted back from it do not depend on when the tests run.
constexpr std::int64_t kNow = 1'765'771'200'000;

// The baseline that the tests copy and then bend one or a few fields at a time: finished, open as
// p1, tests passed with an Ok signal, review clean. It has no backend, no live address, no admin
// area and no cost, so a test that needs one of these sets it itself.
PipelineState builtProduct() {
    PipelineState state;
    state.status = PipelineStatus::Done;
    state.idea = "Kafem için bir menü sayfası";
    state.projectDir = "/home/a/LumraProjects/kafem-icin-bir-menu-sayfasi-1x2y";
    state.currentProjectId = "p1";
    state.testStatus = TestStatus::Pass;
    state.regressionSignal = RegressionSignal::Ok;
    state.reviewResult = ReviewResult{ReviewVerdict::Clean, "Temiz.", ReviewSeverity::None};
    return state;
}

// A stored record that matches the state. It takes no live address over, so as it comes it
// describes a draft; tests that need a published product set deployUrl on the copy.
ProjectRecord recordOf(const PipelineState& state) {
    ProjectRecord record;
    record.id = state.currentProjectId.value_or("");
    record.idea = state.idea;
    record.projectDir = state.projectDir.value_or("");
    return record;
}

// Runs the screen function on plain values, without any store. A null record means the product has
// no stored record, and the other defaults mean no reports, a default session and no picked tab.
ProductScreen screenOf(const PipelineState& state, const ProjectRecord* record = nullptr,
                       const SectionReports& reports = {}, const SessionState& session = {},
                       const TabChoice& tab = {}) {
    return productScreen({.pipeline = state,
                          .record = record,
                          .session = session,
                          .reports = reports,
                          .tab = tab,
                          .nowMillis = kNow});
}

// Flattens the tabs into one string so that a single comparison covers which tabs exist, their
// order and their attention marks. Product and Status wanting attention before Grow reads
// "product! status! grow".
std::string tabsOf(const ProductScreen& screen) {
    std::string shown;
    for (const auto& [tab, attention] : screen.tabs)
        shown += (shown.empty() ? "" : " ") + std::string(enumName(tab)) + (attention ? "!" : "");
    return shown;
}

// Looks a step up by item instead of position. A missing step is reported as a failure of its own,
// because the false returned afterwards would otherwise look like a step that is merely not ready.
bool ready(const ProductScreen& screen, ReadinessItem item) {
    for (const auto& step : screen.readiness.steps)
        if (step.item == item) return step.ready;
    ADD_FAILURE() << "no readiness item " << enumName(item);
    return false;
}

TEST(ProofLine, TheTopOfTheScreenJudgesTheTestsAndTheReviewTogether) {
    auto hollow = builtProduct();
    // The test status stays Pass here; the signal alone has to take the product from Proven to
    // Weak.
    hollow.regressionSignal = RegressionSignal::Hollow;
    auto failed = builtProduct();
    failed.testStatus = TestStatus::Fail;
    // Without a review the Issue verdict can come from the failed tests alone, and no review badge
    // is expected.
    failed.reviewResult.reset();
    auto flagged = builtProduct();
    flagged.reviewResult = ReviewResult{ReviewVerdict::Issues, "Şifreler düz metin.", ReviewSeverity::High};
    auto skipped = builtProduct();
    skipped.testStatus = TestStatus::Skipped;
    // An undecided review still gets a muted badge, unlike the missing review of the unchecked
    // product, which gets none.
    skipped.reviewResult = ReviewResult{ReviewVerdict::Unknown, "", std::nullopt};
    auto unchecked = builtProduct();
    unchecked.testStatus.reset();
    unchecked.regressionSignal.reset();
    unchecked.reviewResult.reset();

    struct Case {
        const char* name;
        PipelineState state;
        ProofCase proof;
        std::string_view kicker;
        std::string_view heading;
        std::optional<Badge> test;
        std::optional<Badge> review;
        std::optional<std::string> note;
        bool escalation;
    };
    // Failing tests or a flagged review each suffice for Issue, but in these cases escalation goes
    // with the failing tests alone. The note is the summary of the flagged review; the clean
    // review has a summary too, "Temiz.", and it is not shown.
    const std::vector<Case> cases{
        {"proven and clean", builtProduct(), ProofCase::Proven, "build.done.proofKicker", "build.done.heading",
         Badge{"build.test.pass", Tone::Positive}, Badge{"build.review.clean", Tone::Positive}, std::nullopt, false},
        {"a pass without real tests is only built", hollow, ProofCase::Weak, "build.done.proofKickerWeak",
         "build.done.heading", Badge{"build.test.hollow", Tone::Muted}, Badge{"build.review.clean", Tone::Positive},
         std::nullopt, false},
        {"failing tests are an issue and escalate", failed, ProofCase::Issue, "build.done.proofKickerIssue",
         "build.done.headingIssue", Badge{"build.test.fail", Tone::Warning}, std::nullopt, std::nullopt, true},
        {"a flagged review is an issue with its summary", flagged, ProofCase::Issue, "build.done.proofKickerIssue",
         "build.done.headingIssue", Badge{"build.test.pass", Tone::Positive},
         Badge{"build.review.issues", Tone::Warning}, "Şifreler düz metin.", false},
        {"skipped tests and an undecided review", skipped, ProofCase::Weak, "build.done.proofKickerWeak",
         "build.done.heading", Badge{"build.test.skipped", Tone::Muted}, Badge{"build.review.unknown", Tone::Muted},
         std::nullopt, false},
        {"nothing checked shows no badges", unchecked, ProofCase::Weak, "build.done.proofKickerWeak",
         "build.done.heading", std::nullopt, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Adds the case name to each failure in this pass, since the checks below do not print it
        // themselves.
        SCOPED_TRACE(c.name);
        const auto screen = screenOf(c.state);
        EXPECT_EQ(screen.proof, c.proof);
        EXPECT_EQ(proofKicker(screen.proof), c.kicker);
        EXPECT_EQ(proofHeading(screen.proof), c.heading);
        EXPECT_EQ(screen.testBadge, c.test);
        EXPECT_EQ(screen.reviewBadge, c.review);
        EXPECT_EQ(screen.reviewNote, c.note);
        EXPECT_EQ(screen.escalation, c.escalation);
        // The maturity card's test step and the positive test badge follow
        // the one rule of a proven product.
        EXPECT_EQ(ready(screen, ReadinessItem::Test), (c.test == Badge{"build.test.pass", Tone::Positive}));
    }
}

TEST(Readiness, TheScoreCountsTheSixStepsAndRoundsTheBar) {
    auto bare = builtProduct();
    // Failing tests and no review leave Built as the one ready step.
    bare.testStatus = TestStatus::Fail;
    bare.reviewResult.reset();
    auto live = builtProduct();
    // A backend and a finished publish add two steps to the three the baseline already has.
    live.hasBackend = true;
    live.deployStatus = DeployStatus::Done;
    live.deployUrl = "https://kafem-menu.lumra.app";

    const auto first = screenOf(bare).readiness;
    EXPECT_EQ(first.steps.size(), 6u);
    EXPECT_EQ(first.steps.front(), (ReadinessStep{ReadinessItem::Built, true}));
    EXPECT_EQ(first.ready(), 1);
    // One step of six is 16.67 percent, rounded to 17.
    EXPECT_EQ(first.percent(), 17);

    // Built, test and review are ready: three of six.
    EXPECT_EQ(screenOf(builtProduct()).readiness.percent(), 50);
    const auto published = screenOf(live).readiness;
    EXPECT_EQ(published.ready(), 5);
    // Five of six is 83.33 percent, rounded to 83.
    EXPECT_EQ(published.percent(), 83);
    // The last step is the package, which stays open until the reports say the dossier is ready,
    // as in the next case.
    EXPECT_FALSE(published.steps.back().ready);
    const auto dossier = screenOf(live, nullptr, SectionReports{.dossierReady = true}).readiness;
    EXPECT_EQ(dossier.ready(), 6);
    EXPECT_EQ(dossier.percent(), 100);

    // The order is part of the contract: the view test further down reads the test step by its
    // index.
    std::vector<std::string> order;
    for (const auto& step : published.steps) order.emplace_back(enumName(step.item));
    EXPECT_EQ(order, (std::vector<std::string>{"built", "test", "review", "backend", "live", "package"}));
}

TEST(ProductTabs, ATabIsThereWhenItHasSomethingToOffer) {
    auto firstBuild = builtProduct();
    // Without a project id no product counts as open. An open product has the grow tab anyway, so
    // the rules that bring it in for other reasons can be seen only from this state.
    firstBuild.currentProjectId.reset();
    auto backendOnly = firstBuild;
    backendOnly.hasBackend = true;
    auto phoneApp = firstBuild;
    phoneApp.isPwa = true;
    auto mobile = firstBuild;
    mobile.projectType = ProjectType::Mobile;
    auto mobileWithoutFolder = mobile;
    // The phone product loses its grow tab with the folder, although its project type is
    // unchanged.
    mobileWithoutFolder.projectDir.reset();
    auto missingKey = firstBuild;
    missingKey.requiredSecrets = {"STRIPE_SECRET_KEY", "RESEND_API_KEY"};
    // One of the two required keys is still missing, which is enough to bring the grow tab.
    missingKey.providedSecrets = {"STRIPE_SECRET_KEY"};
    auto allKeys = missingKey;
    // Given in the reverse order of the required list, so keys have to be matched by name and not
    // by position.
    allKeys.providedSecrets = {"RESEND_API_KEY", "STRIPE_SECRET_KEY"};
    auto payments = firstBuild;
    payments.hasPayments = true;
    auto admin = firstBuild;
    admin.isAdmin = true;
    auto openAdmin = builtProduct();
    openAdmin.isAdmin = true;
    auto justPublished = firstBuild;
    justPublished.deployUrl = "https://kafem-menu.lumra.app";

    const auto opened = builtProduct();
    // The pipeline state keeps no address in this case, so the status tab has to come from the
    // record. The cases hold a pointer to this record, which therefore has to outlive them.
    auto publishedRecord = recordOf(opened);
    publishedRecord.deployUrl = "https://kafem-menu.lumra.app";

    struct Case {
        const char* name;
        PipelineState state;
        const ProjectRecord* record;
        std::string tabs;
    };
    // Product and yours are there in each case; status and grow come and go between them, and the
    // order stays fixed. The admin area shows the difference an open product makes: the same flag
    // adds the status tab to openAdmin and nothing to admin.
    const std::vector<Case> cases{
        {"no product open", firstBuild, nullptr, "product yours"},
        {"a backend has a status", backendOnly, nullptr, "product status yours"},
        {"a published address has a status", justPublished, nullptr, "product status yours"},
        {"an installable web app can become a phone app", phoneApp, nullptr, "product grow yours"},
        {"a phone product can be packaged", mobile, nullptr, "product grow yours"},
        {"packaging needs the folder", mobileWithoutFolder, nullptr, "product yours"},
        {"a missing service key", missingKey, nullptr, "product grow yours"},
        {"every service key given", allKeys, nullptr, "product yours"},
        {"payments need a product open", payments, nullptr, "product yours"},
        {"an admin area needs a product open", admin, nullptr, "product yours"},
        {"an open product can always grow", opened, nullptr, "product grow yours"},
        {"an open product with an admin area", openAdmin, nullptr, "product status grow yours"},
        {"the record's live address counts", opened, &publishedRecord, "product status grow yours"},
    };
    // No case passes reports or a stale record, so no tab is expected to carry an attention mark.
    for (const auto& c : cases) EXPECT_EQ(tabsOf(screenOf(c.state, c.record)), c.tabs) << c.name;
}

TEST(ProductTabs, TheRememberedTabHoldsOnlyForItsProductWhileThatHasIt) {
    const auto opened = builtProduct();  // product grow yours
    struct Case {
        const char* name;
        TabChoice choice;
        ProductTab shown;
    };
    // A choice counts when its product id matches and the product has the tab; otherwise the
    // screen falls back to Product. The last two cases pick Yours, which this product does have,
    // so it is the id alone that rejects them.
    const std::vector<Case> cases{
        {"nothing picked", {}, ProductTab::Product},
        {"a tab the product has", {ProductTab::Grow, "p1"}, ProductTab::Grow},
        {"a tab the product does not have", {ProductTab::Status, "p1"}, ProductTab::Product},
        {"picked for another product", {ProductTab::Yours, "p0"}, ProductTab::Product},
        {"picked before the product was recorded", {ProductTab::Yours, std::nullopt}, ProductTab::Product},
    };
    for (const auto& c : cases) EXPECT_EQ(screenOf(opened, nullptr, {}, {}, c.choice).activeTab, c.shown) << c.name;
}

TEST(ProductHeader, ThePublishedProductSaysWhetherItIsLivePausedOrBehind) {
    const auto opened = builtProduct();
    const auto draft = recordOf(opened);
    auto live = draft;
    // The address ends in a generated-looking part, so the name check at the end of this test can
    // show that it is left out of the name.
    live.deployUrl = "https://kafem-menu-3fa2b9c1d4.lumra.app";
    // Copied from live, so it has the same address and differs in the stale flag alone.
    auto stale = live;
    stale.deployStale = true;
    // A reopened stale product: the pipeline has no address of its own.
    const PipelineState reopened = opened;
    // Here the pipeline itself holds a finished publish, with an address different from the one in
    // the live record, so the expected address tells which source was used.
    auto publishedNow = opened;
    publishedNow.deployStatus = DeployStatus::Done;
    publishedNow.deployUrl = "https://kafem-menu.lumra.app";

    struct Case {
        const char* name;
        PipelineState state;
        const ProjectRecord* record;
        SectionReports reports;
        std::optional<LiveState> live;
        std::optional<std::string> address;
        std::string tabs;
    };
    // The pipeline's own address goes before the record's, as the publish warning case shows by
    // having both. Suspended goes before Stale. Stale marks the product tab alone, while a
    // suspension, a checkup finding or a warning of a finished publish marks the status tab as
    // well. Without a finished publish the same warning marks nothing.
    const std::vector<Case> cases{
        {"a draft", opened, &draft, {}, std::nullopt, std::nullopt, "product grow yours"},
        {"live", reopened, &live, {}, LiveState::Live, live.deployUrl, "product status grow yours"},
        {"changes not live yet", reopened, &stale, {}, LiveState::Stale, stale.deployUrl,
         "product! status grow yours"},
        {"the publish just now wins", publishedNow, &draft, {}, LiveState::Live, publishedNow.deployUrl,
         "product status grow yours"},
        {"paused by the hosting service", reopened, &stale, {.hostingSuspended = true}, LiveState::Suspended,
         stale.deployUrl, "product! status! grow yours"},
        {"a checkup finding", reopened, &live, {.checkupNeedsAttention = true}, LiveState::Live, live.deployUrl,
         "product! status! grow yours"},
        {"a publish warning counts once the publish is done", publishedNow, &live, {.deployWarning = true},
         LiveState::Live, publishedNow.deployUrl, "product! status! grow yours"},
        {"a warning of no finished publish", reopened, &live, {.deployWarning = true}, LiveState::Live,
         live.deployUrl, "product status grow yours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto screen = screenOf(c.state, c.record, c.reports);
        // Stops this pass before the next line reads through an empty header.
        ASSERT_TRUE(screen.header);
        EXPECT_EQ(screen.header->live, c.live);
        EXPECT_EQ(screen.liveAddress, c.address);
        EXPECT_EQ(tabsOf(screen), c.tabs);
    }
    // The texts are keys for the interface to look up, not finished sentences.
    EXPECT_EQ(liveText(LiveState::Stale), "build.nav.liveStale");
    EXPECT_EQ(liveText(LiveState::Suspended), "build.nav.suspended");
    // The name comes from the live address, the whole idea is the tooltip.
    const auto header = screenOf(reopened, &live).header;
    // From "kafem-menu-3fa2b9c1d4" the last part is dropped and the hyphen becomes a space.
    EXPECT_EQ(header->name, "kafem menu");
    EXPECT_EQ(header->idea, "Kafem için bir menü sayfası");
}

TEST(ProductHeader, ItStandsOverTheProductScreenAndOverAnOpenProductAtRest) {
    const auto done = builtProduct();
    const auto record = recordOf(done);
    // Keeps the project id and the record, so it is the Building status that takes the header
    // away.
    auto changing = done;
    changing.status = PipelineStatus::Building;
    auto failedChange = done;
    failedChange.status = PipelineStatus::Error;
    // A default state has neither a product nor a finished build.
    auto idle = PipelineState{};
    struct Case {
        const char* name;
        PipelineState state;
        const ProjectRecord* record;
        bool shown;
    };
    // The two failed cases share one state and differ in the record: with it there is still a
    // product to stand over, without it the first build never gave one. A finished build needs no
    // record.
    const std::vector<Case> cases{
        {"the product screen", done, &record, true},
        {"the product screen before the record is stored", done, nullptr, true},
        {"a change being built", changing, &record, false},
        {"a change that failed", failedChange, &record, true},
        {"a failed first build", failedChange, nullptr, false},
        {"the idea screen", idle, nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(screenOf(c.state, c.record).header.has_value(), c.shown) << c.name;
    // Without a name of its own the product goes by its idea.
    EXPECT_EQ(screenOf(done, &record).header->name, "Kafem için bir menü sayfası");
}

TEST(ProductScreen, RepairsCountForThirtyDaysAndTheInvitationNeedsAProvenCleanProduct) {
    const auto state = builtProduct();
    auto record = recordOf(state);
    // The entries lie to both sides of the thirty-day limit: those of 40 and 31 days drop out,
    // while those of 29 days, one day and this very moment count, which makes three.
    record.healLog = {kNow - 40 * kDay, kNow - 31 * kDay, kNow - 29 * kDay, kNow - kDay, kNow};
    EXPECT_EQ(screenOf(state, &record).recentHeals, 3u);
    // The log lives in the record, so without a record the count is zero.
    EXPECT_EQ(screenOf(state).recentHeals, 0u);

    SessionState ecosystem;
    ecosystem.ecosystem = true;
    auto hollow = state;
    // Proof and review are broken one at a time, so each is shown to withhold the invitation by
    // itself.
    hollow.regressionSignal = RegressionSignal::Hollow;
    auto unknownReview = state;
    // Writing through the optional is fine because the baseline sets a review. Its summary and
    // severity stay as they were; the verdict alone decides.
    unknownReview.reviewResult->verdict = ReviewVerdict::Unknown;
    EXPECT_TRUE(screenOf(state, nullptr, {}, ecosystem).networkInvitation);
    // The same proven product with a default session: the ecosystem flag is needed as well.
    EXPECT_FALSE(screenOf(state).networkInvitation);
    EXPECT_FALSE(screenOf(hollow, nullptr, {}, ecosystem).networkInvitation);
    EXPECT_FALSE(screenOf(unknownReview, nullptr, {}, ecosystem).networkInvitation);
}

TEST(ScreenTexts, TheCostKeepsSmallAmountsVisibleAndHidesNothingSpent) {
    // Small amounts get four decimals, so 0.00012 shows as $0.0001 instead of $0.00. From 0.1 on
    // two are enough, and 12.345 becomes $12.35. Zero and negative amounts give no text at all, so
    // there is no "$0.00" to show.
    const std::vector<std::pair<double, std::optional<std::string>>> cases{
        {0.05, "$0.0500"}, {0.1, "$0.10"},     {1.5, "$1.50"},        {0.00012, "$0.0001"},
        {12.345, "$12.35"}, {0, std::nullopt}, {-1, std::nullopt},
    };
    // The amount is printed on failure because the cases have no names.
    for (const auto& [usd, text] : cases) EXPECT_EQ(costText(usd), text) << usd;
}

TEST(ScreenTexts, RecentChangesAreTheLastEightLinesNewestFirstWithoutMarkers) {
    // The lines try the shapes an entry can take: either marker, several spaces after it or none,
    // no marker, indentation, trailing spaces and a Windows line end. The heading, the blank lines
    // and the lone dash are not entries. Nine entries remain, so the limit of eight drops the
    // oldest, "ilk sürüm".
    const std::string changelog =
        "# Değişiklikler\n"
        "- 2026-01-01 ilk sürüm\n"
        "\n"
        "* 2026-01-02 menü eklendi\r\n"
        "-   2026-01-03 fiyatlar\n"
        "2026-01-04 logo\n"
        "   \n"
        "-\n"
        "- 2026-01-05 iletişim formu\n"
        "- 2026-01-06 harita\n"
        "- 2026-01-07 yorumlar\n"
        "-2026-01-08 karanlık tema\n"
        "  * 2026-01-09 rezervasyon  ";
    // The hyphens inside the dates survive: it is the leading marker that goes, even where no
    // space follows it, as in "-2026-01-08".
    EXPECT_EQ(changelogLines(changelog), (std::vector<std::string>{
                                             "2026-01-09 rezervasyon",
                                             "2026-01-08 karanlık tema",
                                             "2026-01-07 yorumlar",
                                             "2026-01-06 harita",
                                             "2026-01-05 iletişim formu",
                                             "2026-01-04 logo",
                                             "2026-01-03 fiyatlar",
                                             "2026-01-02 menü eklendi",
                                         }));
    // Text with nothing but blank lines gives an empty list, not a list of empty lines.
    EXPECT_EQ(changelogLines("\n \n"), std::vector<std::string>{});
}

// The view as the bridge serves it, over real stores.
class PipelineViewTest : public ::testing::Test {
protected:
    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the folder exists before the database is opened in it, and the view goes before
    // the stores it was given.
    test::TempHome home;
    KeyValueStore db{home.path() / "state.db"};
    PipelineStore pipeline;
    // The registry and the view share the fixed clock, so stored times and computed ages agree.
    ProjectRegistry projects{db, [] { return kNow; }};
    SessionStore session{db};
    PipelineView view{pipeline, projects, session, [] { return kNow; }};

    // Replaces the whole state in one update, so nothing set for an earlier product carries over
    // and observers do not see a half-opened one.
    void open(const std::string& id) {
        pipeline.update([&](PipelineState& state) {
            state = builtProduct();
            state.currentProjectId = id;
        });
    }
    // Takes a fresh snapshot on each call, so it reflects the latest change to the stores.
    std::string shownTab() const { return view.snapshot()["productScreen"]["activeTab"]; }
};

TEST_F(PipelineViewTest, TheScreenComesWithThePipelineAndFollowsEveryInput) {
    int changes = 0;
    // The subscription is held in a variable for the whole test, and the counter is declared
    // before it so that it outlives the callback.
    const auto subscription = view.subscribe([&changes] { ++changes; });
    open("p1");
    auto record = recordOf(builtProduct());
    // The address and the stale flag are put in the record alone; the opened pipeline state has
    // neither. A stale header below therefore proves that the view joins the record to the
    // pipeline by the shared id p1.
    record.deployUrl = "https://kafem-menu.lumra.app";
    record.deployStale = true;
    // Fatal, because the header checks below depend on the stored record.
    ASSERT_TRUE(projects.add(record));
    ASSERT_TRUE(session.setEcosystem(true));
    // Three inputs changed: the pipeline, the registry and the session. The check is a lower
    // bound, so an input may notify more than once.
    EXPECT_GE(changes, 3);

    const Json snapshot = view.snapshot();
    EXPECT_EQ(snapshot["status"], "done");
    // Refers into the snapshot above, which has to stay alive as long as this is used.
    const Json& screen = snapshot["productScreen"];
    EXPECT_EQ(screen["header"]["live"], "stale");
    EXPECT_EQ(screen["header"]["liveText"], "build.nav.liveStale");
    EXPECT_EQ(screen["proof"], (Json{{"case", "proven"}, {"kicker", "build.done.proofKicker"},
                                     {"heading", "build.done.heading"}}));
    // The attention mark comes from the stale record, as it does in the header test.
    EXPECT_EQ(screen["tabs"][0], (Json{{"tab", "product"}, {"attention", true}}));
    EXPECT_EQ(screen["readiness"]["steps"][1], (Json{{"item", "test"}, {"ready", true}}));
    // Needs the ecosystem flag from the session store on top of the proven, clean product.
    EXPECT_EQ(screen["networkInvitation"], true);
    // The baseline sets no cost, and that reaches the interface as an explicit null.
    EXPECT_EQ(screen["cost"], nullptr);
}

TEST_F(PipelineViewTest, ThePickedTabHoldsUntilAnotherProductOpens) {
    open("p1");
    // Picked after p1 was opened, so the choice belongs to p1.
    view.selectTab(ProductTab::Grow);
    EXPECT_EQ(shownTab(), "grow");
    // A change of the same product keeps it.
    pipeline.update([](PipelineState& state) { state.costUsd = 0.3; });
    EXPECT_EQ(shownTab(), "grow");

    // This product has a grow tab too, so falling back to Product comes from the change of product
    // and not from a missing tab.
    open("p2");
    EXPECT_EQ(shownTab(), "product");
    // Going back does not restore the pick. A remembered choice of Grow for p1 would be honoured
    // by the screen's own rule, so the view has to have dropped it when p2 opened.
    open("p1");
    EXPECT_EQ(shownTab(), "product");
}

}  // namespace
}  // namespace lumra::app
