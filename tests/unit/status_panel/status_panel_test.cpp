// The product health panel of the open product against the cloud stand-in:
// what it shows of the live numbers, health and problem flows, when it
// offers a repair and what "Fix it" and "Not now" do, how it copes with
// metrics it cannot use, and that only the newest load for the product open
// now reaches the store.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/key_value_store.h"
#include "app/product/heal/repair_history.h"
#include "app/product/health/handled_errors.h"
#include "app/product/status_panel/status_panel.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using fakes::StandInOutcome;
using nlohmann::json;

constexpr const char* kMetrics = "/api/backend/metrics";
constexpr const char* kHealth = "/api/backend/health";

// Sets no "lastAt", so a test that needs the time of the last error writes its group out by hand.
json group(const std::string& flow, const std::string& message, long long count) {
    return {{"flow", flow}, {"message", message}, {"count", count}};
}

// Leaves out "revenue" and takes null for `errors`, which stands for a product with no error log.
// The default of 3 users is the number later checks look for to see that the metrics arrived.
json metricsWith(json errors, long long users = 3) {
    return {{"users", users}, {"newUsers7d", 1}, {"tables", json::array()}, {"errors", std::move(errors)}};
}

// One program's run: its database, stores and the panel on them. A second
// one over the same database file is the program started again.
struct Program {
    // The background port only queues its work in `calls`, so nothing is fetched until the test
    // runs the queue. The heal port keeps the plan and returns true without repairing anything; a
    // test that needs an outcome has to write it itself. `calls` and `repairs` are held by
    // reference and must outlive the program.
    Program(const std::filesystem::path& file, std::function<app::BackendContext()> cloud,
            std::deque<std::function<void()>>& calls,
            std::vector<app::RepairPlan>& repairs)
        : db(file),
          projects(db),
          handled(db),
          history(db),
          panel(app::StatusPanelPorts{
              .pipeline = pipeline,
              .projects = projects,
              .handled = handled,
              .history = history,
              .background = [&calls](std::function<void()> call) { calls.push_back(std::move(call)); },
              .health = [cloud](const std::string& id) { return app::fetchBackendHealth(cloud(), id); },
              .metrics = [cloud](const std::string& id) { return app::fetchBackendMetrics(cloud(), id); },
              .heal =
                  [&repairs](const app::RepairPlan& plan, std::string_view) {
                      repairs.push_back(plan);
                      return true;
                  },
              .language = [this] { return language; },
          }) {}

    // Another product opens, finished, with or without a backend of its own.
    void open(const std::string& id, bool hasBackend = true) {
        // The whole state is replaced, not just the id, so a repair result left by the product
        // before does not come along.
        pipeline.update([&](app::PipelineState& state) {
            state = app::PipelineState{};
            state.status = app::PipelineStatus::Done;
            state.currentProjectId = id;
            state.hasBackend = hasBackend;
        });
    }
    json shown() { return app::toJson(panel.store().get()); }

    // Members are built in this order and destroyed in reverse. The database comes first because
    // the stores below are built on it.
    app::KeyValueStore db;
    app::ProjectRegistry projects;
    app::HandledErrors handled;
    app::RepairHistory history;
    app::PipelineStore pipeline;
    std::string language = "en";
    // Declared last because its ports are filled from the members above, `pipeline` and `language`
    // included, which therefore have to exist already.
    app::StatusPanel panel;
};

// Each test plays the service and the background at once: it sets an answer, opens a product or
// calls the panel, then runs the queue and reads the JSON. Between queueing and running it can
// look at the state while a load is still under way.
class StatusPanelTest : public SignedInFixture {
protected:
    // Runs the work handed to the background so far, oldest first.
    void runCalls() {
        // A call leaves the queue before it runs, and the queue is looked at again after it, so
        // work queued by a call runs in this same loop.
        while (!calls.empty()) {
            auto call = std::move(calls.front());
            calls.pop_front();
            call();
        }
    }
    void answerMetrics(const json& body, int status = 200) {
        standIn.answer("GET", kMetrics, StandInOutcome::json(status, body));
    }
    // Opens the product with the metrics the service answers and shows what
    // the panel made of them.
    json loaded(const json& body, const std::string& id = "kafe") {
        // The answer has to be set before the queue runs, since opening only queues the load and
        // the request goes out in runCalls().
        answerMetrics(body);
        program.open(id);
        runCalls();
        return program.shown();
    }

    TempHome home;
    // `home`, `calls` and `repairs` stand before `program`, whose constructor uses them; being
    // destroyed after it, they also outlast the references it holds.
    std::deque<std::function<void()>> calls;
    std::vector<app::RepairPlan> repairs;
    // Asks the fixture for its context on each request instead of keeping one from the start.
    std::function<app::BackendContext()> cloud = [this] { return context(); };
    Program program{home.path() / "state.db", cloud, calls, repairs};
};

TEST_F(StatusPanelTest, ShowsTheLiveNumbersRecordsAndProblemFlowsAsDecided) {
    standIn.answer("GET", kHealth, StandInOutcome::json(200, {{"deployed", true}, {"health", "healthy"}}));
    // The two sign-in groups add up to 2 + 6 = 8 and keep the later of their times. Shares are
    // measured against the largest line, so checkout gets 5 / 8 = 0.625. The empty "app_events"
    // table gives no record line.
    const json body{
        {"users", 1280},
        {"newUsers7d", 42},
        {"revenue", {{"currency", "eur"}, {"mrr", 12345.5}, {"activeSubscribers", 31}, {"churnRate", 0.042}}},
        {"tables", {{{"name", "profiles"}, {"count", 12}}, {{"name", "app_events"}, {"count", 0}},
                    {{"name", "saved_listings"}, {"count", 4}}}},
        {"errors",
         {{{"flow", "login"}, {"message", "a"}, {"count", 2}, {"lastAt", "2026-12-18T07:00:00Z"}},
          {{"flow", "checkout"}, {"message", "b"}, {"count", 5}, {"lastAt", "2026-12-17T07:00:00Z"}},
          {{"flow", "giriş"}, {"message", "c"}, {"count", 6}, {"lastAt", "2026-12-16T07:00:00Z"}}}},
    };
    const json shown = loaded(body);
    EXPECT_EQ(shown["health"], "up");
    EXPECT_EQ(shown["failed"], false);
    EXPECT_EQ(shown["loading"], false);
    EXPECT_EQ(shown["numbers"],
              json({{"users", 1280},
                    {"newUsers7d", 42},
                    {"revenue", {{"mrr", "€12,345.5"}, {"activeSubscribers", 31}, {"churn", "%4.2"}}}}));
    EXPECT_EQ(shown["records"], json({{{"name", "User profiles"}, {"count", 12}},
                                      {{"name", "Saved listings"}, {"count", 4}}}));
    // "login" and "giriş" read the same and make one line, the largest first.
    EXPECT_EQ(shown["problems"],
              json({{"lines",
                     {{{"label", "Sign-in"}, {"count", 8}, {"lastAtMs", 1797577200000}, {"share", 1.0}},
                      {{"label", "Checkout"}, {"count", 5}, {"lastAtMs", 1797490800000}, {"share", 0.625}}}},
                    {"more", 0}}));
    // Two groups seen often enough: too large a repair to run on its own.
    EXPECT_EQ(shown["offer"], json({{"flow", "Sign-in"}, {"cost", "$0.80"}, {"cap", "$3.00"}}));
    // Opening made one load, and that load asked for the health once. The product's id travels as
    // the "clientId" query value.
    EXPECT_EQ(requestsTo(kHealth).size(), 1u);
    EXPECT_EQ(requestsTo(kMetrics).front().queryValue("clientId"), "kafe");
}

TEST_F(StatusPanelTest, HealthLineOnlyForAPublishedProductThatIsKnownUpOrDown) {
    struct Case {
        StandInOutcome answer;
        json line;
    };
    // Only "healthy" and "down" of a deployed product give a line. A state in between, a product
    // not deployed and a refused request all give null.
    const std::vector<Case> cases{
        {StandInOutcome::json(200, {{"deployed", true}, {"health", "healthy"}}), "up"},
        {StandInOutcome::json(200, {{"deployed", true}, {"health", "down"}}), "down"},
        {StandInOutcome::json(200, {{"deployed", true}, {"health", "degraded"}}), nullptr},
        {StandInOutcome::json(200, {{"deployed", false}, {"health", "healthy"}}), nullptr},
        {StandInOutcome::json(503, {{"error", "busy"}}), nullptr},
    };
    answerMetrics(metricsWith(json::array()));
    program.open("kafe");
    runCalls();
    for (const auto& each : cases) {
        // The product stays open through all cases; only the health answer changes, so each one
        // needs a load of its own to be seen.
        standIn.answer("GET", kHealth, each.answer);
        ASSERT_TRUE(program.panel.load().ok());
        runCalls();
        const json shown = program.shown();
        EXPECT_EQ(shown["health"], each.line) << each.answer.body;
        // A health that is not known never hides the numbers.
        EXPECT_EQ(shown["numbers"]["users"], 3);
    }
}

TEST_F(StatusPanelTest, OffersOnlyARepairTooLargeToRunOnItsOwn) {
    struct Case {
        const char* name;
        json errors;
        json offer;
    };
    // A group counts towards a repair from three errors on, as "save_listing" shows: with it three
    // groups cost $1.20, where two cost $0.80. The offer carries the name of the most frequent
    // group, and the name stays empty when that group has no flow, as with the 9 errors here.
    const std::vector<Case> cases{
        {"one flow seen five times runs on its own", {group("checkout", "x", 5)}, nullptr},
        {"two flows", {group("checkout", "x", 5), group("login", "y", 4)}, {{"flow", "Checkout"}, {"cost", "$0.80"}, {"cap", "$3.00"}}},
        {"three flows, the most frequent named",
         {group("save_listing", "x", 3), group("", "y", 9), group("login", "z", 4)},
         {{"flow", ""}, {"cost", "$1.20"}, {"cap", "$3.00"}}},
        {"seen twice is not worth a repair", {group("checkout", "x", 2), group("login", "y", 2)}, nullptr},
        {"no error log", nullptr, nullptr},
    };
    for (const auto& each : cases) {
        // The case's name doubles as the product id, so each case opens a different product and
        // starts from an empty panel.
        EXPECT_EQ(loaded(metricsWith(each.errors), each.name)["offer"], each.offer) << each.name;
    }
}

TEST_F(StatusPanelTest, NotNowHidesTheOfferForGoodEvenAfterARestart) {
    // Braces around objects make a JSON array here, because neither element is a pair that starts
    // with a string.
    const json errors{group("checkout", "x", 5), group("login", "y", 4)};
    ASSERT_NE(loaded(metricsWith(errors))["offer"], nullptr);
    // The offer goes at once, without a load, and the second skip() is refused because there is
    // nothing left to turn down.
    ASSERT_TRUE(program.panel.skip().ok());
    EXPECT_EQ(program.shown()["offer"], nullptr);
    EXPECT_FALSE(program.panel.skip().ok()) << "nothing is offered any more";

    // Declared before `restarted`, which keeps a reference to it.
    std::vector<app::RepairPlan> laterRepairs;
    // Shares the database file and the call queue with `program` but none of its memory, so an
    // offer that stays hidden here can only be hidden by what skip() stored.
    Program restarted(home.path() / "state.db", cloud, calls, laterRepairs);
    answerMetrics(metricsWith(errors));
    restarted.open("kafe");
    runCalls();
    EXPECT_EQ(restarted.shown()["offer"], nullptr);
    // A new error is still offered with another.
    answerMetrics(metricsWith({group("checkout", "x", 5), group("login", "y", 4), group("signup", "z", 7),
                               group("odeme", "w", 3)}));
    // Four groups now have three errors or more, yet the cost is the $0.80 of two: the skipped
    // checkout and login are left out, and "signup" with 7 errors names the offer ahead of "odeme"
    // with 3.
    ASSERT_TRUE(restarted.panel.load().ok());
    runCalls();
    EXPECT_EQ(restarted.shown()["offer"], json({{"flow", "Sign-up"}, {"cost", "$0.80"}, {"cap", "$3.00"}}));
}

TEST_F(StatusPanelTest, FixItHandsThePlanToTheRepairAndShowsHowItEnded) {
    // Without an offer there is no plan to hand over, so fix() reports an error instead of
    // starting an empty repair.
    EXPECT_FALSE(program.panel.fix().ok()) << "nothing is offered yet";
    const json before = loaded(metricsWith({group("checkout", "x", 5), group("login", "y", 4)}));
    ASSERT_NE(before["offer"], nullptr);
    EXPECT_EQ(before["repairs"], json::array());
    // fix() only queues the repair but takes the offer away right then. That is why a second fix()
    // fails, and one plan cannot be handed over twice.
    ASSERT_TRUE(program.panel.fix().ok());
    EXPECT_EQ(program.shown()["offer"], nullptr) << "gone while the repair runs";
    EXPECT_FALSE(program.panel.fix().ok());
    // A load while the repair runs offers it no second time.
    ASSERT_TRUE(program.panel.load().ok());
    // The repair was queued before the load, so it is at the front. Holding it back lets the load
    // finish first, as if the repair were still running.
    const auto repair = std::move(calls.front());
    calls.pop_front();
    runCalls();
    EXPECT_EQ(program.shown()["offer"], nullptr);

    // The repair is kept in the history before its result is shown.
    ASSERT_TRUE(program.history.add("kafe", {1000, "checkout", app::HealOutcome::NotLive, false}).ok());
    // The heal port of this test leaves no outcome, so the result is put into the pipeline by
    // hand.
    program.pipeline.update([](app::PipelineState& state) {
        state.selfHealResult = app::SelfHealResult{"checkout", false, app::HealOutcome::NotLive};
    });
    // Only now does the plan reach the heal port. It holds both groups, with checkout and its 5
    // errors ahead of login with 4.
    repair();
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs.front().targets.size(), 2u);
    EXPECT_EQ(repairs.front().targets.front().flow, "checkout");
    // Runs the loads queued since the result came. Two metrics requests were made before, one on
    // opening and one by load() during the repair; the count of four below includes those.
    runCalls();
    EXPECT_EQ(program.shown()["lastRepair"], json({{"flow", "Checkout"}, {"outcome", "notLive"}}));
    EXPECT_EQ(program.shown()["repairs"],
              json({{{"flow", "Checkout"}, {"outcome", "notLive"}, {"automatic", false}, {"atMs", 1000}}}));
    // The repair's end loads again; the errors are still there as the
    // service counts them, and offered again until handled.
    EXPECT_EQ(requestsTo(kMetrics).size(), 4u);

    // One the loop started, for errors of no flow: listed first.
    ASSERT_TRUE(program.history.add("kafe", {2000, "", app::HealOutcome::Failed, true}).ok());
    // No fix() goes before this one: a changed result in the pipeline is enough for the panel to
    // show the new history row. The row with time 2000 comes before the one with 1000.
    program.pipeline.update([](app::PipelineState& state) {
        state.selfHealResult = app::SelfHealResult{"", false, app::HealOutcome::Failed};
    });
    runCalls();
    EXPECT_EQ(program.shown()["lastRepair"], json({{"flow", ""}, {"outcome", "failed"}}));
    EXPECT_EQ(program.shown()["repairs"],
              json({{{"flow", ""}, {"outcome", "failed"}, {"automatic", true}, {"atMs", 2000}},
                    {{"flow", "Checkout"}, {"outcome", "notLive"}, {"automatic", false}, {"atMs", 1000}}}));
}

TEST_F(StatusPanelTest, MetricsItCannotUseGiveAClearState) {
    struct Case {
        const char* name;
        StandInOutcome answer;
        bool failed;
        json problems;
    };
    // Only a refused request or a body that is no JSON object counts as failed. Fields of the
    // wrong type are passed over one by one: the count "7" is text and reads as 0, so checkout
    // keeps its line with share 0 / 3. The bare 5 and the group with nothing but a flow give no
    // line.
    const std::vector<Case> cases{
        {"refused", StandInOutcome::json(500, {{"error", "boom"}}), true, nullptr},
        {"no JSON object", StandInOutcome::text(200, "<html>oops</html>"), true, nullptr},
        {"errors not a list", StandInOutcome::json(200, {{"users", "many"}, {"errors", "lots"}}), false, nullptr},
        {"odd groups",
         StandInOutcome::json(200, {{"errors",
                                     {{{"flow", "checkout"}, {"message", "m"}, {"count", "7"}},
                                      {{"message", "no flow"}, {"count", 3}},
                                      5,
                                      {{"flow", "login"}}}}}),
         false,
         {{"lines",
           {{{"label", ""}, {"count", 3}, {"lastAtMs", nullptr}, {"share", 1.0}},
            {{"label", "Checkout"}, {"count", 0}, {"lastAtMs", nullptr}, {"share", 0.0}}}},
          {"more", 0}}},
    };
    for (const auto& each : cases) {
        standIn.answer("GET", kMetrics, each.answer);
        program.open(each.name);
        runCalls();
        const json shown = program.shown();
        EXPECT_EQ(shown["loading"], false) << each.name;
        EXPECT_EQ(shown["failed"], each.failed) << each.name;
        // The numbers are missing exactly when the load failed; `users` given as text still leaves
        // a numbers block.
        EXPECT_EQ(shown["numbers"] == nullptr, each.failed) << each.name;
        EXPECT_EQ(shown["problems"], each.problems) << each.name;
        EXPECT_EQ(shown["offer"], nullptr) << each.name;
    }
    // A later load that works clears the failure.
    answerMetrics(metricsWith(json::array()));
    ASSERT_TRUE(program.panel.load().ok());
    runCalls();
    EXPECT_EQ(program.shown()["failed"], false);
    EXPECT_EQ(program.shown()["problems"], json({{"lines", json::array()}, {"more", 0}}));
}

TEST_F(StatusPanelTest, ThousandsOfFlowsShowTheTwentyLargestAndCountTheRest) {
    json errors = json::array();
    // Counts run from 1 to 10000, so the twenty largest are 10000 down to 9981 and 10000 - 20 =
    // 9980 flows remain. The last line's share is 9981 / 10000, measured against the largest flow
    // and not the sum.
    for (int i = 0; i < 10000; ++i) errors.push_back(group("flow_" + std::to_string(i), "m", i + 1));
    const json problems = loaded(metricsWith(errors))["problems"];
    ASSERT_EQ(problems["lines"].size(), 20u);
    EXPECT_EQ(problems["more"], 9980);
    EXPECT_EQ(problems["lines"].front()["label"], "Flow 9999");
    EXPECT_EQ(problems["lines"].front()["share"], 1.0);
    EXPECT_EQ(problems["lines"].back()["count"], 9981);
    EXPECT_DOUBLE_EQ(problems["lines"].back()["share"].get<double>(), 0.9981);
}

TEST_F(StatusPanelTest, OnlyTheNewestLoadForTheProductOpenNowCounts) {
    // Answers are given in the order the requests are made, not the order the loads were queued.
    // The newer load runs first and gets 2 users; the older one then gets 1, which must not show.
    standIn.answerFirst("GET", kMetrics,
                        {StandInOutcome::json(200, metricsWith(json::array(), 2)),
                         StandInOutcome::json(200, metricsWith(json::array(), 1))});
    program.open("kafe");
    ASSERT_TRUE(program.panel.load().ok());
    // One call is from opening the product, the other from load().
    ASSERT_EQ(calls.size(), 2u);
    // The newer load's answer comes first; the older one's, later, is dropped.
    auto older = std::move(calls.front());
    calls.pop_front();
    runCalls();
    older();
    EXPECT_EQ(program.shown()["numbers"]["users"], 2);
    EXPECT_EQ(program.shown()["loading"], false);

    ASSERT_TRUE(program.panel.load().ok());
    auto forKafe = std::move(calls.front());
    calls.pop_front();
    // Opening "menu" queues its own load behind the one taken out, and clears the numbers before
    // any answer is in.
    program.open("menu");
    EXPECT_EQ(program.shown()["numbers"], nullptr) << "another product starts empty";
    // The answer for "kafe" arrives while "menu" is open. It must neither fill in numbers nor end
    // the loading state, which belongs to the load still waiting.
    forKafe();
    EXPECT_EQ(program.shown()["numbers"], nullptr);
    EXPECT_EQ(program.shown()["loading"], true);
    runCalls();
    EXPECT_EQ(requestsTo(kMetrics).back().queryValue("clientId"), "menu");
    EXPECT_EQ(program.shown()["loading"], false);
}

TEST_F(StatusPanelTest, ShownForAProductWithABackendInItsPipelineOrItsRecord) {
    // Neither the pipeline nor a record knows of a backend, so the panel stays hidden, load() is
    // refused and no request is even queued.
    program.open("site", false);
    EXPECT_EQ(program.shown()["shown"], false);
    EXPECT_FALSE(program.panel.load().ok());
    EXPECT_TRUE(calls.empty());

    app::ProjectRecord record;
    record.id = "shop";
    record.projectDir = (home.path() / "shop").string();
    record.hasBackend = true;
    // The record has to be there before the product opens. The pipeline then says there is no
    // backend, and the record alone makes the panel show and load.
    ASSERT_TRUE(program.projects.add(record).ok());
    answerMetrics(metricsWith(json::array()));
    program.open("shop", false);
    EXPECT_EQ(program.shown()["shown"], true);
    EXPECT_EQ(program.shown()["loading"], true) << "loads as it opens";
    runCalls();
    EXPECT_EQ(program.shown()["numbers"]["users"], 3);
}

}  // namespace
}  // namespace lumra::test
