// Repairs of a live product's recurring errors against the scripted programs
// and the cloud stand-in: how each one ends, what is published and recorded,
// what the service is told, and when none starts.

#include "app/product/heal/repair_spending.h"
#include "flow_fixture.h"
#include "standin_hosting.h"

namespace lumra::test {
namespace {

constexpr const char* kProduct = "shop-1";
// The fixture gives this answer to a one-shot run started with --max-turns 10, which is how it
// tells a review from a spec run. The verdict is JSON placed after ordinary prose, in the same
// form as the fixture's clean answer.
constexpr const char* kCriticalReview =
    R"(Sorun. {"verdict":"issues","summary":"Anahtar kodda açıkta.","severity":"critical"})";

// A run can fail and still cost money: the result line carries is_error together with
// total_cost_usd, and the process exits with 1.
AgentPass failedPass(double cost) {
    const app::Json result{{"type", "result"}, {"subtype", "error_during_execution"}, {"is_error", true},
                           {"result", "Çalışma hatası."}, {"total_cost_usd", cost}};
    return {{R"({"type":"system","subtype":"init","session_id":"s"})", result.dump()}, 1};
}

class HealTestBase : public PipelineFlowTest {
protected:
    // The notice to the service is expected to carry this same token in its x-api-key header.
    void SetUp() override { ASSERT_TRUE(session_.setLumraToken("tok-1").ok()); }

    // A finished product with a built page, open on its screen; published
    // once at its address when `live`.
    void builtProduct(bool live) {
        folder_ = home_.projectsRoot() / kProduct;
        // Creates the product folder along with dist. It has to come before the writes, because
        // std::ofstream does not create directories.
        fs::create_directories(folder_ / "dist");
        writeFile(folder_ / "dist" / "index.html", "<!doctype html><title>My Shop</title><p>Hello</p>");
        writeFile(folder_ / "package.json", R"({"scripts":{"build":"node build.js","test":"node test.js"}})");
        openFinishedProduct(folder_, kProduct, "My Shop");
        if (!live) return;
        // Only the arrival of a response is asserted here, not its status. It is sent before the
        // first publish and names the product by its id.
        ASSERT_TRUE(std::holds_alternative<app::HttpResponse>(
            http_.send({.url = standIn_.baseUrl() + "/account?ship=" + std::string(kProduct)})));
        ASSERT_TRUE(flow_.publish("myshop", false)) << state().deployError.value_or("");
    }

    static app::RepairPlan plan() {
        app::RepairPlan plan;
        // These values come back in the checks: the prompt must show the count as "5× in last 7
        // days", and the flow and message joined by U+241F form the key in handled_.
        plan.targets = {{"checkout", "TypeError: cart is undefined", 5}};
        plan.estimateUsd = 0.4;
        plan.automatic = true;
        return plan;
    }

    std::vector<fakes::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<fakes::RecordedRequest> found;
        for (const auto& request : standIn_.requests())
            if (request.path == path) found.push_back(request);
        return found;
    }

    app::ProjectRecord record() const { return projects_.find(kProduct).value(); }

    fs::path folder_;
};

// What goes differently in a repair.
enum class Twist { None, PublishFails, ShipGateHolds, RunFails, CapReached };

struct FinishCase {
    const char* name;
    bool live;  // published before the repair
    Twist twist;
    app::HealOutcome outcome;
    // Counted from after builtProduct, so the first publish is left out. A refused upload still
    // counts, which is why PublishFails expects 1.
    std::size_t uploads;  // attempts to put it live again
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// in place of its raw bytes.
void PrintTo(const FinishCase& row, std::ostream* out) { *out << row.name; }

class RepairFinish : public HealTestBase, public ::testing::WithParamInterface<FinishCase> {
protected:
    // Call it after builtProduct: PublishFails makes every POST to /api/deploy answer 500, and the
    // product's own first publish would fail too if that were set earlier.
    void prepare(Twist twist) {
        programs_.passes = {passWith(resultJson("Sepet düzeltildi.", 0.5))};
        switch (twist) {
        case Twist::None: break;
        case Twist::PublishFails:
            standIn_.answer("POST", "/api/deploy", fakes::StandInOutcome::json(500, {{"error", "upload broke"}}));
            break;
        case Twist::ShipGateHolds:
            programs_.reviewAnswer = kCriticalReview;
            // The second pass is the attempt to repair the finding. The review answer stays
            // critical, so the gate still holds afterwards; 0.5 + 0.2 = 0.7 is well under the cap
            // of 3, so the row ends as NotLive and not as Failed.
            programs_.passes.push_back(passWith(resultJson("Denendi.", 0.2)));
            break;
        case Twist::RunFails: programs_.passes = {failedPass(0.3)}; break;
        // The run itself reports success, but its cost of 3.2 is above the cap of 3, and that
        // alone makes the repair end as Failed.
        case Twist::CapReached: programs_.passes = {passWith(resultJson("Pahalı.", 3.2))}; break;
        }
    }
};

TEST_P(RepairFinish, EndsAsItsOwnRunAndPublishEndedAndTellsTheService) {
    const FinishCase& row = GetParam();
    builtProduct(row.live);
    const auto uploadsBefore = requestsTo("/api/deploy").size();
    prepare(row.twist);

    // True is expected for the failing rows as well: the return value says that the repair
    // started, not how it ended.
    ASSERT_TRUE(flow_.healProd(plan(), "en", true));

    const auto after = state();
    ASSERT_TRUE(after.selfHealResult);
    // The middle field is true for Live only. A repair whose change succeeded but did not get
    // published counts as not ok, here and in the notice.
    EXPECT_EQ(*after.selfHealResult,
              (app::SelfHealResult{"checkout", row.outcome == app::HealOutcome::Live, row.outcome}));
    EXPECT_FALSE(after.selfHealFlow);
    EXPECT_FALSE(after.shipGateAsk);
    EXPECT_EQ(record().healLog.size(), row.outcome == app::HealOutcome::Live ? 1u : 0u);
    EXPECT_EQ(requestsTo("/api/deploy").size() - uploadsBefore, row.uploads);
    // Handled once the run started, whatever became of it.
    EXPECT_EQ(handled_.of(kProduct), (std::set<std::string, std::less<>>{"checkout\u241FTypeError: cart is undefined"}));
    // The fixture's nowMs_ stays at 1000 unless a test moves it, so the recorded time can be
    // compared exactly.
    EXPECT_EQ(history_.of(kProduct), (std::vector<app::RepairRecord>{{nowMs_, "checkout", row.outcome, true}}));

    const auto notices = requestsTo("/api/self-heal/notify");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].header("x-api-key"), "tok-1");
    EXPECT_EQ(app::Json::parse(notices[0].body),
              (app::Json{{"flow", "checkout"}, {"ok", row.outcome == app::HealOutcome::Live}}));

    // The change run read and edited the folder only, within the repair's cap.
    const auto runs = programs_.agentRuns();
    ASSERT_FALSE(runs.empty());
    // The change comes first; reviews and gate repairs, where a row has them, follow it.
    const auto& change = runs.front();
    EXPECT_EQ(ScriptedPrograms::argAfter(change, "--tools"), "Read,Glob,Grep,Write,Edit");
    // Compared as text with two decimals. The limit is the repair's cap, not the plan's estimate
    // of 0.4.
    EXPECT_EQ(ScriptedPrograms::argAfter(change, "--max-budget-usd"), "3.00");
    EXPECT_NE(change.stdinText.value_or("").find("```text\n- \"checkout\" flow — runtime error (5× in last 7 days): "
                                    "TypeError: cart is undefined\n```"),
              std::string::npos);
}

// NeverPublished scripts the same successful run as FixedAndPublished and differs only in `live`,
// which turns the outcome into NotLive with no upload tried. The row names become test names, so
// they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RepairFinish,
    ::testing::Values(FinishCase{"FixedAndPublished", true, Twist::None, app::HealOutcome::Live, 1},
                      FinishCase{"PublishFails", true, Twist::PublishFails, app::HealOutcome::NotLive, 1},
                      FinishCase{"ShipGateHolds", true, Twist::ShipGateHolds, app::HealOutcome::NotLive, 0},
                      FinishCase{"NeverPublished", false, Twist::None, app::HealOutcome::NotLive, 0},
                      FinishCase{"RunFails", true, Twist::RunFails, app::HealOutcome::Failed, 0},
                      FinishCase{"CapReached", true, Twist::CapReached, app::HealOutcome::Failed, 0}),
    [](const ::testing::TestParamInfo<FinishCase>& param) { return std::string(param.param.name); });

using HealProd = HealTestBase;

TEST_F(HealProd, TheGateRepairsShareTheRepairsCap) {
    builtProduct(true);
    // The change costs 2.5 of the 3; the review has a critical finding and its
    // repair gets what is left, spends it, and the repair ends as failed.
    programs_.reviewAnswer = kCriticalReview;
    programs_.passes = {passWith(resultJson("Düzeldi.", 2.5)), passWith(resultJson("Denendi.", 0.6))};
    const auto uploadsBefore = requestsTo("/api/deploy").size();

    ASSERT_TRUE(flow_.healProd(plan(), "tr"));

    const auto runs = programs_.agentRuns();
    // The turn limit tells the runs apart: 30 for the change, 10 for the review, 20 for the repair
    // of a review finding.
    const auto repair = std::find_if(runs.begin(), runs.end(), [](const CommandRequest& run) {
        return ScriptedPrograms::argAfter(run, "--max-turns") == "20";
    });
    ASSERT_NE(repair, runs.end());
    // 3.00 - 2.50 = 0.50. The review's scripted cost of 0.3 is not taken off, otherwise this would
    // be 0.20.
    EXPECT_EQ(ScriptedPrograms::argAfter(*repair, "--max-budget-usd"), "0.50");
    EXPECT_EQ(state().selfHealResult->outcome, app::HealOutcome::Failed);
    EXPECT_EQ(requestsTo("/api/deploy").size(), uploadsBefore);
    // What it spent counts for the day.
    EXPECT_DOUBLE_EQ(app::RepairSpending(database_).lastDayUsd(kProduct, nowMs_), 3.1);
}

TEST_F(HealProd, AnInterruptedRepairResumesContainedAndFinishesAsARepair) {
    builtProduct(true);
    programs_.passes = {failedPass(0.3)};
    ASSERT_TRUE(flow_.healProd(plan(), "en", true));
    ASSERT_EQ(state().status, app::PipelineStatus::Error);
    EXPECT_EQ(state().selfHealResult->outcome, app::HealOutcome::Failed);

    // The failed pass was removed from the queue when it ran, so the resumed run needs one of its
    // own.
    programs_.passes = {passWith(resultJson("Sepet düzeltildi.", 0.5))};
    flow_.resumeIterate();

    EXPECT_EQ(state().selfHealResult, (app::SelfHealResult{"checkout", true, app::HealOutcome::Live}));
    EXPECT_EQ(record().healLog.size(), 1u);
    // The user went on with it: no longer the loop's own.
    EXPECT_EQ(history_.of(kProduct),
              (std::vector<app::RepairRecord>{{nowMs_, "checkout", app::HealOutcome::Live, false},
                                              {nowMs_, "checkout", app::HealOutcome::Failed, true}}));
    const auto resumed = programs_.agentRuns().back();
    EXPECT_EQ(ScriptedPrograms::argAfter(resumed, "--max-turns"), "10");  // the review after the resumed run
    const auto runs = programs_.agentRuns();
    // Searched from the back to find the resumed run and not the failed one before it. It gets the
    // full 3.00 again, although the first attempt already spent 0.3.
    const auto change = std::find_if(runs.rbegin(), runs.rend(), [](const CommandRequest& run) {
        return ScriptedPrograms::argAfter(run, "--max-turns") == "30";
    });
    ASSERT_NE(change, runs.rend());
    EXPECT_EQ(ScriptedPrograms::argAfter(*change, "--tools"), "Read,Glob,Grep,Write,Edit");
    EXPECT_EQ(ScriptedPrograms::argAfter(*change, "--max-budget-usd"), "3.00");
    const auto notices = requestsTo("/api/self-heal/notify");
    // One notice for the failed attempt and one for the resumed run.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(app::Json::parse(notices[1].body), (app::Json{{"flow", "checkout"}, {"ok", true}}));
}

TEST_F(HealProd, NothingStartsWhenARepairMayNotRun) {
    const struct {
        const char* what;
        std::function<void()> change;
        app::RepairPlan plan;
    } cases[] = {
        {"no targets", [] {}, app::RepairPlan{}},
        {"no product open",
         [this] { pipeline_.update([](app::PipelineState& state) { state.projectDir.reset(); }); }, plan()},
        {"a build runs",
         [this] { pipeline_.update([](app::PipelineState& state) { state.status = app::PipelineStatus::Building; }); },
         plan()},
        {"a publish runs",
         [this] {
             pipeline_.update([](app::PipelineState& state) { state.deployStatus = app::DeployStatus::Uploading; });
         },
         plan()},
        {"the day's repairs reached their cap",
         [this] { ASSERT_TRUE(app::RepairSpending(database_).add(kProduct, nowMs_ - 1000, 10.0).ok()); }, plan()},
    };
    builtProduct(false);
    const auto opened = state();
    for (const auto& row : cases) {
        // Restores the opened product, which undoes the previous row's change to the state.
        // Nothing restores the database, so the row that records 10.0 of spending must stay last
        // or it would block the rows after it.
        pipeline_.update([&](app::PipelineState& state) { state = opened; });
        row.change();
        EXPECT_FALSE(flow_.healProd(row.plan, "tr")) << row.what;
        EXPECT_TRUE(programs_.agentRuns().empty()) << row.what;
        EXPECT_TRUE(handled_.of(kProduct).empty()) << row.what;
        EXPECT_FALSE(state().selfHealResult) << row.what;
    }
    EXPECT_TRUE(requestsTo("/api/self-heal/notify").empty());
}

}  // namespace
}  // namespace lumra::test
