// The custom-domain dialog's state against the cloud stand-in, with the
// polling on a clock the test moves: what opening reads, connecting and its
// refusals, the polls while the domain awaits validation (a missing domain
// or a damaged answer keeps it pending and polling), and that closing,
// changing the domain or another product opening stops them and drops
// answers on their way.

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "app/foundation/key_value_store.h"
#include "app/product/domain/custom_domain_watch.h"
#include "app/product/errors/error_texts.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"
#include "support/watched_clock.h"

namespace lumra::test {
namespace {

using app::DnsRecord;
using app::DomainPhase;
using fakes::StandInOutcome;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kDomainEndpoint = "/api/backend/custom-domain";

json pendingState(const json& records = json::array({{{"type", "TXT"}, {"name", "_v"}, {"value", "one"}}})) {
    return {{"domain", "app.example.com"},
            {"cnameTarget", "cname.lumra.app"},
            {"validationRecords", records},
            {"status", "pending_validation"}};
}

json withStatus(const char* status) {
    auto state = pendingState();
    state["status"] = status;
    return state;
}

const std::vector<DnsRecord> kPendingRecords{{"CNAME", "app.example.com", "cname.lumra.app"}, {"TXT", "_v", "one"}};

class CustomDomainWatchTest : public SignedInFixture {
protected:
    void SetUp() override {
        SignedInFixture::SetUp();
        for (const auto& [id, live] : {std::pair{"pub", "https://pub.lumra.app/"},
                                       std::pair{"pub2", "https://pub2.lumra.app/"}, std::pair{"draft", ""}}) {
            app::ProjectRecord record;
            record.id = id;
            record.projectDir = (home.path() / id).string();
            if (*live) record.deployUrl = live;
            ASSERT_TRUE(projects.add(record).ok());
        }
    }

    void openProduct(const std::string& id) {
        pipeline.update([&](app::PipelineState& state) {
            state = app::PipelineState{};
            state.status = app::PipelineStatus::Done;
            state.currentProjectId = id;
        });
    }

    // Runs the requests handed to the background so far, oldest first.
    void runCalls() {
        while (!calls.empty()) {
            auto call = std::move(calls.front());
            calls.pop_front();
            call();
        }
    }

    // Opens the dialog for a published product whose domain is pending.
    void openPending() {
        openProduct("pub");
        standIn.answerFirst("GET", kDomainEndpoint, {StandInOutcome::json(200, pendingState())});
        ASSERT_TRUE(watch.open().ok());
        runCalls();
        ASSERT_EQ(state().phase, DomainPhase::Pending);
    }

    // Once the poller waits for its next poll, moves the clock past it and
    // waits until the poll has been sent.
    void poll() {
        ASSERT_TRUE(eventually([&] { return clock.waits() > waitsSeen; })) << "no poll is waiting";
        waitsSeen = clock.waits();
        const auto asked = reads();
        clock.advance(app::kDomainPollInterval);
        ASSERT_TRUE(eventually([&] { return reads() > asked; })) << "no poll was sent";
    }

    // Moves the clock past several poll intervals; no read follows.
    void expectNoPoll() {
        const auto asked = reads();
        for (int i = 0; i < 3; ++i) {
            clock.advance(app::kDomainPollInterval);
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(reads(), asked);
    }

    bool shows(DomainPhase phase) {
        return eventually([&] { return state().phase == phase; });
    }

    std::size_t reads() const {
        std::size_t count = 0;
        for (const auto& request : requestsTo(kDomainEndpoint)) count += request.method == "GET";
        return count;
    }
    app::DomainDialogState state() { return watch.store().get(); }

    TempHome home;
    app::KeyValueStore db{home.path() / "state.db"};
    app::ProjectRegistry projects{db};
    app::PipelineStore pipeline;
    WatchedClock clock;
    int waitsSeen = 0;
    std::string language = "tr";
    std::deque<std::function<void()>> calls;
    app::CustomDomainWatch watch{
        app::CustomDomainPorts{
            .pipeline = pipeline,
            .projects = projects,
            .background = [this](std::function<void()> call) { calls.push_back(std::move(call)); },
            .context = [this] { return context(); },
            .wording = [this] { return app::Wording{language, app::AuthMode::Lumra}; },
            .reserved = {"lumra.app", "daxo.studio"},
        },
        clock};
};

TEST_F(CustomDomainWatchTest, OpeningReadsThePublishedProductsDomain) {
    EXPECT_FALSE(watch.open().ok());  // no product open

    openProduct("draft");
    ASSERT_TRUE(watch.open().ok());
    EXPECT_TRUE(state().open);
    EXPECT_EQ(state().phase, DomainPhase::NeedDeploy);
    EXPECT_TRUE(calls.empty());

    // No domain, or a read that fails, leaves it waiting for one.
    openProduct("pub");
    standIn.answerFirst("GET", kDomainEndpoint, {StandInOutcome::json(404, {{"error", "none"}}), StandInOutcome::json(500, {})});
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(watch.open().ok());
        EXPECT_EQ(state().phase, DomainPhase::Loading);
        runCalls();
        EXPECT_EQ(state().phase, DomainPhase::Idle);
    }

    const struct {
        json answer;
        DomainPhase phase;
        std::optional<std::string> errorKey;
    } known[] = {
        {withStatus("active"), DomainPhase::Active, std::nullopt},
        {withStatus("expired"), DomainPhase::Error, "domain.statusFailed"},
        {pendingState(), DomainPhase::Pending, std::nullopt},
    };
    for (const auto& c : known) {
        standIn.answerFirst("GET", kDomainEndpoint, {StandInOutcome::json(200, c.answer)});
        ASSERT_TRUE(watch.open().ok());
        runCalls();
        EXPECT_EQ(state().phase, c.phase);
        EXPECT_EQ(state().domain, "app.example.com");
        EXPECT_EQ(state().records, kPendingRecords);
        EXPECT_EQ(state().errorKey, c.errorKey);
    }
    EXPECT_EQ(requestsTo(kDomainEndpoint).back().queryValue("clientId"), "pub");
}

TEST_F(CustomDomainWatchTest, ConnectingChecksTheDomainAndWordsRefusals) {
    openProduct("pub");
    standIn.answerFirst("GET", kDomainEndpoint, {StandInOutcome::json(404, {})});
    ASSERT_TRUE(watch.open().ok());
    runCalls();

    ASSERT_TRUE(watch.connect("shop.lumra.app").ok());
    EXPECT_EQ(state().phase, DomainPhase::Error);
    EXPECT_EQ(state().errorKey, "domain.errDomain");
    EXPECT_TRUE(calls.empty());

    standIn.answerFirst("POST", kDomainEndpoint,
                        {StandInOutcome::json(409, {{"code", "not_deployed"}}), StandInOutcome::json(500, {})});
    ASSERT_TRUE(watch.connect("app.example.com").ok());
    EXPECT_TRUE(state().working);
    EXPECT_FALSE(watch.connect("app.example.com").ok());  // one at a time
    runCalls();
    EXPECT_EQ(state().phase, DomainPhase::Error);
    EXPECT_FALSE(state().errorKey);
    EXPECT_EQ(state().error, app::errorTexts("tr").codes.at("not-deployed"));

    // The service's own text with its status is put in plain words.
    language = "en";
    ASSERT_TRUE(watch.connect("app.example.com").ok());
    runCalls();
    EXPECT_EQ(state().error, app::errorTexts("en").message("transient"));

    standIn.answerFirst("POST", kDomainEndpoint, {StandInOutcome::json(200, pendingState())});
    ASSERT_TRUE(watch.connect(" App.Example.COM ").ok());
    runCalls();
    EXPECT_EQ(state().phase, DomainPhase::Pending);
    EXPECT_EQ(state().domain, "app.example.com");
    EXPECT_EQ(state().records, kPendingRecords);
    EXPECT_FALSE(state().error);
    const auto sent = json::parse(requestsTo(kDomainEndpoint).back().body);
    EXPECT_EQ(sent, (json{{"clientId", "pub"}, {"domain", "app.example.com"}}));
    EXPECT_FALSE(watch.connect("other.example.com").ok());  // pending: change first

    ASSERT_TRUE(watch.change().ok());
    EXPECT_EQ(state().phase, DomainPhase::Idle);
    EXPECT_TRUE(state().records.empty());
    expectNoPoll();
}

TEST_F(CustomDomainWatchTest, PollsWhilePendingUntilTheDomainIsLive) {
    openPending();
    standIn.answerFirst("GET", kDomainEndpoint,
                        {StandInOutcome::json(404, {}),
                         StandInOutcome::json(200, pendingState(json::array())),
                         StandInOutcome::json(200, {{"status", 7}, {"validationRecords", "later"}}),
                         StandInOutcome::json(200, withStatus("active"))});
    // Gone, without records, or damaged: still pending, the records kept.
    for (int i = 0; i < 3; ++i) {
        poll();
        ASSERT_TRUE(eventually([&] { return clock.waits() > waitsSeen; }));
        EXPECT_EQ(state().phase, DomainPhase::Pending);
        EXPECT_EQ(state().domain, "app.example.com");
        EXPECT_EQ(state().records, kPendingRecords);
    }
    poll();
    EXPECT_TRUE(shows(DomainPhase::Active));
    expectNoPoll();
}

TEST_F(CustomDomainWatchTest, PollingStopsWhenValidationFails) {
    openPending();
    standIn.answerFirst("GET", kDomainEndpoint, {StandInOutcome::json(200, withStatus("validation_timed_out"))});
    poll();
    EXPECT_TRUE(shows(DomainPhase::Error));
    EXPECT_EQ(state().errorKey, "domain.statusFailed");
    expectNoPoll();
}

TEST_F(CustomDomainWatchTest, ClosingStopsPollingAndReopeningResumesIt) {
    // A pending state without records is filled by the first poll that has some.
    openProduct("pub");
    standIn.answer("GET", kDomainEndpoint, StandInOutcome::json(200, pendingState()));
    standIn.answerFirst("GET", kDomainEndpoint,
                        {StandInOutcome::json(200, {{"domain", "app.example.com"}, {"status", "pending"}})});
    ASSERT_TRUE(watch.open().ok());
    runCalls();
    ASSERT_EQ(state().phase, DomainPhase::Pending);
    ASSERT_TRUE(state().records.empty());
    poll();
    ASSERT_TRUE(eventually([&] { return state().records == kPendingRecords; }));

    watch.close();
    EXPECT_FALSE(state().open);
    expectNoPoll();

    ASSERT_TRUE(watch.open().ok());
    runCalls();
    EXPECT_EQ(state().phase, DomainPhase::Pending);
    poll();

    // A refresh reads at once.
    ASSERT_TRUE(eventually([&] { return !state().working; }));
    const auto asked = reads();
    ASSERT_TRUE(watch.refresh().ok());
    EXPECT_TRUE(state().working);
    runCalls();
    EXPECT_EQ(reads(), asked + 1);
    EXPECT_FALSE(state().working);
}

TEST_F(CustomDomainWatchTest, AnswersForAnEarlierOpeningAreDropped) {
    openProduct("pub");
    standIn.answer("GET", kDomainEndpoint, StandInOutcome::json(200, pendingState()));
    ASSERT_TRUE(watch.open().ok());
    watch.close();
    runCalls();
    EXPECT_EQ(state(), app::DomainDialogState{});

    // Another product opens while the read and a connection are on their way.
    standIn.answerFirst("GET", kDomainEndpoint, {StandInOutcome::json(404, {})});
    ASSERT_TRUE(watch.open().ok());
    runCalls();
    ASSERT_TRUE(watch.connect("app.example.com").ok());
    openProduct("pub2");
    EXPECT_FALSE(state().open);
    runCalls();
    EXPECT_EQ(state(), app::DomainDialogState{});

    // Nor does a read for the dialog as it was opened before, once it shows
    // another product's.
    openProduct("pub");
    standIn.answerFirst("GET", kDomainEndpoint,
                        {StandInOutcome::json(200, pendingState()), StandInOutcome::json(404, {})});
    ASSERT_TRUE(watch.open().ok());
    openProduct("pub2");
    ASSERT_TRUE(watch.open().ok());
    runCalls();
    EXPECT_EQ(state().phase, DomainPhase::Idle);
    EXPECT_EQ(state().domain, "");

    // A pending domain of the earlier product is not polled any more.
    openProduct("pub");
    openPending();
    openProduct("pub2");
    EXPECT_FALSE(state().open);
    expectNoPoll();
}

}  // namespace
}  // namespace lumra::test
