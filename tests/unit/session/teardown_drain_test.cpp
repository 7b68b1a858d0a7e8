#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/captured_diagnostics.h"
#include "app/session/teardown_drain.h"
#include "cloud_fixture.h"
#include "support/run_now.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::TeardownQueueState;
using fakes::StandInOutcome;

constexpr const char* kDelete = "/api/backend/delete";

// The stores a drain works on, in a fresh database, and the service it asks.
struct DrainWorld {
    DrainWorld(const std::filesystem::path& file, app::CloudService service, const app::HttpClient& http)
        : cloud(std::move(service)), db(file), session(db), queue(db), drain(queue, session, cloud, http) {}

    app::CloudService cloud;
    app::KeyValueStore db;
    app::SessionStore session;
    app::TeardownQueue queue;
    app::TeardownDrain drain;
};

class TeardownDrainTest : public CloudFixture {
protected:
    std::unique_ptr<DrainWorld> world(const std::string& name) {
        return std::make_unique<DrainWorld>(home.path() / (name + ".db"), cloud(), http);
    }

    // The client ids of the delete requests received so far.
    std::vector<std::string> deletedIds() const {
        std::vector<std::string> ids;
        for (const auto& request : standIn.requests()) {
            if (request.method == "POST" && request.path == kDelete)
                ids.push_back(nlohmann::json::parse(request.body).at("clientId").get<std::string>());
        }
        return ids;
    }

    TempHome home;
    CapturedDiagnostics diagnostics;
};

TEST_F(TeardownDrainTest, EachAnswerDecidesWhetherTheEntryStays) {
    struct Case {
        const char* name;
        StandInOutcome answer;
        TeardownQueueState expected;
    };
    const std::vector<Case> cases{
        {"deleted", StandInOutcome::json(200, {{"ok", true}}), {}},
        {"sign-in refused: kept for the next sign-in", StandInOutcome::json(401, {{"error", "unauthorized"}}),
         {{"p1"}, {}}},
        {"still hosted", StandInOutcome::json(409, {{"error", "hosting_active"}}), {}},
        {"another conflict is a final 4xx", StandInOutcome::json(409, {{"error", "busy"}}), {}},
        {"unknown product", StandInOutcome::json(404, {{"error", "not found"}}), {}},
        {"service unavailable: one attempt counted", StandInOutcome::json(503, {{"error", "down"}}),
         {{"p1"}, {{"p1", 1}}}},
        {"a non-JSON server error", StandInOutcome::text(502, "<html>bad gateway</html>"), {{"p1"}, {{"p1", 1}}}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = world("case" + std::to_string(round++));
        ASSERT_TRUE(w->queue.queue("p1"));
        ASSERT_TRUE(w->session.setLumraToken("tok"));
        standIn.answer("POST", kDelete, c.answer);
        const auto before = deletedIds().size();

        EXPECT_TRUE(w->drain.drainTeardownQueue());

        EXPECT_EQ(w->queue.get(), c.expected);
        EXPECT_EQ(deletedIds().size(), before + 1);
    }
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST_F(TeardownDrainTest, EntriesAreWorkedInOrderWithTheTokenAsKey) {
    auto w = world("order");
    for (const auto* id : {"a", "b", "c"}) ASSERT_TRUE(w->queue.queue(id));
    ASSERT_TRUE(w->session.setLumraToken("tok-9"));
    standIn.answer("POST", kDelete,
                   {StandInOutcome::json(200, {}), StandInOutcome::json(503, {}),
                    StandInOutcome::json(409, {{"error", "hosting_active"}})});

    EXPECT_TRUE(w->drain.drainTeardownQueue());

    EXPECT_EQ(deletedIds(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(standIn.requests().back().header("x-api-key"), "tok-9");
    EXPECT_EQ(w->queue.get(), (TeardownQueueState{{"b"}, {{"b", 1}}}));
}

TEST_F(TeardownDrainTest, AnEntryFailingEightTimesIsDroppedWithAConsoleLine) {
    auto w = world("limit");
    ASSERT_TRUE(w->queue.queue("p-503"));
    ASSERT_TRUE(w->session.setLumraToken("tok"));
    standIn.answer("POST", kDelete, StandInOutcome::json(503, {{"error", "down"}}));

    for (int drain = 1; drain <= 7; ++drain) {
        EXPECT_TRUE(w->drain.drainTeardownQueue());
        EXPECT_EQ(w->queue.get(), (TeardownQueueState{{"p-503"}, {{"p-503", drain}}}));
    }
    EXPECT_TRUE(diagnostics.lines().empty());

    EXPECT_TRUE(w->drain.drainTeardownQueue());
    EXPECT_EQ(w->queue.get(), TeardownQueueState{});
    EXPECT_EQ(diagnostics.lines(),
              (std::vector<std::string>{"[lumra] teardown drain: p-503 8 denemede yakınsamadı, vazgeçildi"}));
    EXPECT_EQ(deletedIds().size(), 8u);
}

TEST_F(TeardownDrainTest, NoAnswerCountsAnAttempt) {
    fakes::CloudStandIn gone;
    ASSERT_TRUE(gone.start());
    DrainWorld w(home.path() / "gone.db", app::CloudService::create(gone.baseUrl()).value(), http);
    gone.stop();
    ASSERT_TRUE(w.queue.queue("p"));
    ASSERT_TRUE(w.session.setLumraToken("tok"));

    EXPECT_TRUE(w.drain.drainTeardownQueue());

    EXPECT_EQ(w.queue.get(), (TeardownQueueState{{"p"}, {{"p", 1}}}));
}

TEST_F(TeardownDrainTest, AQuitDuringTheDrainCountsNoAttempt) {
    app::HttpClient closing;
    DrainWorld w(home.path() / "quit.db", cloud(), closing);
    for (const auto* id : {"a", "b", "c"}) ASSERT_TRUE(w.queue.queue(id));
    ASSERT_TRUE(w.session.setLumraToken("tok"));
    standIn.answer("POST", kDelete, StandInOutcome::json(200, {}, std::chrono::seconds(5)));

    std::jthread drain([&] { w.drain.drainTeardownQueue(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (deletedIds().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(deletedIds().size(), 1u);
    closing.cancelAll();  // the program is closing
    drain.join();

    EXPECT_EQ(deletedIds().size(), 1u) << "no request after the cancel";
    EXPECT_EQ(w.queue.get(), (TeardownQueueState{{"a", "b", "c"}, {}}));
}

TEST_F(TeardownDrainTest, WithoutATokenNothingIsSent) {
    auto w = world("signed-out");
    ASSERT_TRUE(w->queue.queue("p"));

    EXPECT_FALSE(w->drain.drainTeardownQueue());

    EXPECT_TRUE(standIn.requests().empty());
    EXPECT_EQ(w->queue.get(), (TeardownQueueState{{"p"}, {}}));
}

TEST_F(TeardownDrainTest, ASecondTriggerWhileADrainRunsReturnsAtOnce) {
    auto w = world("twice");
    ASSERT_TRUE(w->queue.queue("slow"));
    ASSERT_TRUE(w->session.setLumraToken("tok"));
    standIn.answer("POST", kDelete, StandInOutcome::json(200, {}, std::chrono::milliseconds(400)));

    bool firstRan = false;
    std::jthread first([&] { firstRan = w->drain.drainTeardownQueue(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (deletedIds().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(deletedIds().size(), 1u);

    EXPECT_FALSE(w->drain.drainTeardownQueue());
    first.join();

    EXPECT_TRUE(firstRan);
    EXPECT_EQ(deletedIds().size(), 1u);
    EXPECT_EQ(w->queue.get(), TeardownQueueState{});
    EXPECT_TRUE(w->drain.drainTeardownQueue());  // the flag is cleared for the next trigger
}

TEST_F(TeardownDrainTest, ASignInStartsADrainButATokenChangeDoesNot) {
    auto w = world("sign-in");
    ASSERT_TRUE(w->queue.queue("a"));
    auto subscription = app::drainTeardownQueueOnSignIn(w->session, w->drain, runNow);

    ASSERT_TRUE(w->session.setManagedAi(true));
    EXPECT_TRUE(deletedIds().empty());

    ASSERT_TRUE(w->session.setLumraToken("tok-1"));
    EXPECT_EQ(deletedIds(), std::vector<std::string>{"a"});
    EXPECT_EQ(w->queue.get(), TeardownQueueState{});

    ASSERT_TRUE(w->queue.queue("b"));
    ASSERT_TRUE(w->session.setLumraToken("tok-2"));
    EXPECT_EQ(deletedIds().size(), 1u);

    ASSERT_TRUE(w->session.setLumraToken(std::nullopt));
    ASSERT_TRUE(w->session.setLumraToken("tok-3"));
    EXPECT_EQ(deletedIds(), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace lumra::test
