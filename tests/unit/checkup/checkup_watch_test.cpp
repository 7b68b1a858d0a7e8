// The checkup of the open product against the cloud stand-in: when it checks
// on its own, what a check or a repair leaves in the store, that an answer
// for a product no longer open is dropped, and the attention dots it puts on
// the product screen's tabs.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "app/foundation/key_value_store.h"
#include "app/product/checkup/checkup_requests.h"
#include "app/product/checkup/checkup_watch.h"
#include "app/product/screen/pipeline_view.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::CheckupLevel;
using app::CheckupPhase;
using fakes::StandInOutcome;

// The path both calls go to.
constexpr const char* kCheckups = "/api/backend/checkup";

StandInOutcome answerOf(const nlohmann::json& result, int status = 200) { return StandInOutcome::json(status, result); }

const nlohmann::json kWarnFixable{{"verdict", "warn"},
                                  {"fixable", true},
                                  {"findings",
                                   {{{"code", "published"}, {"level", "ok"}},
                                    {{"code", "email_quota"}, {"level", "warn"}}}},
                                  {"checkedAt", "2026-11-20T09:00:00Z"}};

class CheckupWatchTest : public SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        for (const auto& [id, live] : {std::pair{"pub", "https://pub.localhost/"}, std::pair{"pub2", "https://pub2.localhost/"},
                                       std::pair{"draft", ""}}) {
            app::ProjectRecord record;
            record.id = id;
            record.projectDir = (home.path() / id).string();
            if (*live) record.deployUrl = live;
            ASSERT_TRUE(projects.add(record).ok());
        }
    }

    // Another product opens, finished.
    void open(const std::string& id) {
        pipeline.update([&](app::PipelineState& state) {
            state = app::PipelineState{};
            state.status = app::PipelineStatus::Done;
            state.currentProjectId = id;
        });
    }
    void signIn() { ASSERT_TRUE(session.setLumraToken("tok-1").ok()); }

    // Runs the calls handed to the background so far, oldest first.
    void runCalls() {
        while (!calls.empty()) {
            auto call = std::move(calls.front());
            calls.pop_front();
            call();
        }
    }

    std::vector<fakes::RecordedRequest> checkups() const { return requestsTo(kCheckups); }
    app::CheckupState state() { return watch.store().get(); }

    TempHome home;
    app::KeyValueStore db{home.path() / "state.db"};
    app::ProjectRegistry projects{db};
    app::SessionStore session{db};
    app::PipelineStore pipeline;
    std::deque<std::function<void()>> calls;
    app::CheckupWatch watch{pipeline, projects, session,
                            [this](std::function<void()> call) { calls.push_back(std::move(call)); },
                            [this] { return app::BackendContext{*service, http, clock, session.get().lumraToken}; }};
};

TEST_F(CheckupWatchTest, ChecksOnItsOwnOncePerOpenedPublishedProductWhileSignedIn) {
    open("pub");
    EXPECT_FALSE(state().offered);
    EXPECT_TRUE(calls.empty());

    signIn();
    EXPECT_TRUE(state().offered);
    EXPECT_EQ(state().phase, CheckupPhase::Checking);
    runCalls();
    EXPECT_EQ(state().phase, CheckupPhase::Idle);
    ASSERT_TRUE(state().result);
    EXPECT_EQ(state().result->verdict, CheckupLevel::Ok);

    // Neither other changes of the same opening nor signing in again check again.
    pipeline.update([](app::PipelineState& s) { s.costUsd = 0.5; });
    ASSERT_TRUE(session.setLumraToken(std::nullopt).ok());
    EXPECT_FALSE(state().offered);
    signIn();
    EXPECT_TRUE(calls.empty());

    // A product that is not published is not offered and starts afresh.
    open("draft");
    EXPECT_EQ(state(), (app::CheckupState{.projectId = "draft"}));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(watch.check().ok());
    // Publishing it while it is open checks it.
    pipeline.update([](app::PipelineState& s) { s.deployUrl = "https://draft.localhost/"; });
    EXPECT_TRUE(state().offered);
    runCalls();

    // Each opening is checked once, also of a product seen before.
    open("pub");
    runCalls();
    const auto asked = checkups();
    ASSERT_EQ(asked.size(), 3U);
    EXPECT_EQ(asked[0].queryValue("clientId"), "pub");
    EXPECT_EQ(asked[1].queryValue("clientId"), "draft");
    EXPECT_EQ(asked[2].queryValue("clientId"), "pub");
}

TEST_F(CheckupWatchTest, FailuresKeepTheLastResultAndOnlyAFinishedRepairCountsAsFixed) {
    standIn.answerFirst("GET", kCheckups, {answerOf(kWarnFixable), answerOf({{"error", "busy"}}, 503)});
    auto failedRepair = kWarnFixable;
    failedRepair["repairFailed"] = true;
    standIn.answerFirst("POST", kCheckups, {answerOf(failedRepair), answerOf({}, 500)});
    signIn();
    open("pub");
    runCalls();
    const auto warned = state().result;
    ASSERT_TRUE(warned);
    EXPECT_TRUE(warned->fixable);

    // One call at a time.
    ASSERT_TRUE(watch.check().ok());
    EXPECT_FALSE(watch.check().ok());
    EXPECT_FALSE(watch.repair().ok());
    EXPECT_EQ(calls.size(), 1U);
    runCalls();
    EXPECT_EQ(state(), (app::CheckupState{.projectId = "pub", .offered = true, .result = warned, .failed = true}));

    // A repair that did not finish is shown as such, never as fixed.
    ASSERT_TRUE(watch.repair().ok());
    EXPECT_EQ(state().phase, CheckupPhase::Fixing);
    EXPECT_FALSE(state().failed);
    runCalls();
    EXPECT_EQ(state().phase, CheckupPhase::Idle);
    EXPECT_FALSE(state().failed);
    EXPECT_FALSE(state().repaired);
    EXPECT_TRUE(state().result->repairFailed);

    ASSERT_TRUE(watch.repair().ok());
    runCalls();
    EXPECT_TRUE(state().failed);
    EXPECT_FALSE(state().repaired);
    EXPECT_TRUE(state().result->repairFailed);

    ASSERT_TRUE(watch.repair().ok());  // the stand-in's own answer: all fine
    runCalls();
    EXPECT_FALSE(state().failed);
    EXPECT_TRUE(state().repaired);
    EXPECT_EQ(state().result->verdict, CheckupLevel::Ok);
    ASSERT_TRUE(watch.check().ok());
    EXPECT_FALSE(state().repaired);
}

TEST_F(CheckupWatchTest, AnAnswerForAnEarlierOpeningIsDropped) {
    const nlohmann::json fine{{"verdict", "ok"}, {"findings", {{{"code", "published"}, {"level", "ok"}}}}};
    standIn.answerFirst("GET", kCheckups, {answerOf(fine), answerOf(kWarnFixable), answerOf(kWarnFixable)});
    signIn();
    open("pub");
    open("pub2");  // its own check starts at once, beside the first
    open("draft");
    open("pub");  // the same product, opened again
    ASSERT_EQ(calls.size(), 3U);
    // The answers arrive newest first: the current opening's, then the late ones.
    while (!calls.empty()) {
        auto call = std::move(calls.back());
        calls.pop_back();
        call();
    }
    const auto asked = checkups();
    ASSERT_EQ(asked.size(), 3U);
    EXPECT_EQ(asked[1].queryValue("clientId"), "pub2");
    EXPECT_EQ(state(), (app::CheckupState{.projectId = "pub",
                                          .offered = true,
                                          .result = app::parseCheckupResult(fine.dump())}));
}

TEST_F(CheckupWatchTest, TheTabsNeedAttentionWhileTheCheckupOfTheOpenProductDoes) {
    app::PipelineView view{pipeline, projects, session};
    view.setCheckupSource(watch.store());
    int changes = 0;
    const auto following = view.subscribe([&changes] { ++changes; });
    const auto attention = [&view] {
        const auto snapshot = view.snapshot();
        std::string tabs;
        for (const auto& entry : snapshot["productScreen"]["tabs"])
            tabs += entry["tab"].get<std::string>() + (entry["attention"].get<bool>() ? "! " : " ");
        return tabs;
    };
    standIn.answerFirst("GET", kCheckups,
                        {answerOf({{"verdict", "unknown"}, {"findings", {{{"code", "dns"}, {"level", "unknown"}}}}}),
                         answerOf({}, 500)});
    signIn();
    open("pub");
    EXPECT_EQ(attention(), "product status grow yours ");
    runCalls();
    EXPECT_EQ(attention(), "product! status! grow yours ");

    ASSERT_TRUE(watch.check().ok());
    runCalls();
    EXPECT_TRUE(state().failed);
    EXPECT_EQ(attention(), "product! status! grow yours ");
    ASSERT_TRUE(watch.check().ok());
    const int before = changes;
    runCalls();
    EXPECT_GT(changes, before);
    EXPECT_EQ(attention(), "product status grow yours ");

    ASSERT_TRUE(watch.check().ok());
    standIn.answerFirst("GET", kCheckups, {answerOf(kWarnFixable)});
    runCalls();
    EXPECT_EQ(attention(), "product! status! grow yours ");
    open("draft");
    EXPECT_EQ(attention(), "product grow yours ");
}

}  // namespace
}  // namespace lumra::test
