// Publishing the open product against the scripted programs and the cloud
// stand-in's hosting: the ship gate, the fee, the upload's own checks, and a
// publish whose product is no longer the open one.

#include "app/cloud/http_client.h"
#include "app/pipeline/flow/hosting_watch.h"
#include "flow_fixture.h"
#include "standin_hosting.h"

namespace lumra::test {
namespace {

// Adds a signed-in account, a product ready to publish and the payment of the fee to the flow
// fixture. The tests set gates and statuses directly in the store and so need no real build.
class PublishTest : public PipelineFlowTest {
protected:
    void SetUp() override { ASSERT_TRUE(session_.setLumraToken("tok-1").ok()); }

    // A finished product with a built page, open on its screen.
    void builtProduct(const std::string& id = "shop-1") {
        // The page goes into dist, the folder that is uploaded. The product is then opened as
        // finished, since publishing works on the open product and not on an id passed to it.
        folder_ = home_.projectsRoot() / id;
        fs::create_directories(folder_ / "dist" / "assets");
        writeFile(folder_ / "dist" / "index.html", "<!doctype html><title>My Shop</title><p>Hello</p>");
        writeFile(folder_ / "dist" / "assets" / "app.js", "console.log(1)");
        openFinishedProduct(folder_, id, "My Shop");
    }

    // The user pays the one-time fee on the account page.
    void payFee(const std::string& id) {
        const auto paid = http_.send({.url = standIn_.baseUrl() + "/account?ship=" + id});
        ASSERT_TRUE(std::holds_alternative<app::HttpResponse>(paid));
    }

    // Counts requests to the upload address whatever their answer, so 0 means that no files were
    // sent at all and not merely that an upload was refused.
    std::size_t uploads() const {
        std::size_t count = 0;
        for (const auto& request : standIn_.requests()) count += request.path == "/api/deploy" ? 1 : 0;
        return count;
    }

    fs::path folder_;
};

TEST_F(PublishTest, TheFeeComesFirstThenTheProductGoesLiveAtItsAddress) {
    builtProduct();
    flow_.publish("myshop", false);
    EXPECT_EQ(state().deployStatus, app::DeployStatus::Error);
    EXPECT_EQ(state().deployError, "ship-required");

    // "I paid — publish" sends the typed address again while the product has
    // no live one, so it is not lost.
    payFee("shop-1");
    flow_.publish("myshop", false);
    const auto after = state();
    ASSERT_EQ(after.deployStatus, app::DeployStatus::Done) << after.deployError.value_or("");
    const std::string url = "https://myshop.localhost:" + std::to_string(standIn_.httpsPort()) + "/";
    EXPECT_EQ(after.deployUrl, url);
    EXPECT_FALSE(after.deployWarning);
    const auto record = projects_.find("shop-1").value();
    EXPECT_EQ(record.deployUrl, url);
    EXPECT_FALSE(record.deployStale);
    const auto files = standIn_.publishedFiles("myshop");
    ASSERT_TRUE(files);
    // Published paths are relative to dist, so dist/assets/app.js is found under assets/app.js.
    EXPECT_EQ(files->at("assets/app.js"), "console.log(1)");
}

TEST_F(PublishTest, TheShipGateHoldsUntilTheUserPublishesAnywayAndTheOverrideIsRecorded) {
    builtProduct();
    payFee("shop-1");
    pipeline_.update([](app::PipelineState& state) {
        state.reviewResult = app::ReviewResult{app::ReviewVerdict::Issues, "Anahtar kodda açıkta.",
                                               app::ReviewSeverity::Critical};
    });
    flow_.publish("myshop", false);
    EXPECT_EQ(state().shipGateAsk, app::ShipGate::Security);
    // A held publish is a question and not a failure: the status stays Idle, and the user can
    // answer it by publishing with true.
    EXPECT_EQ(state().deployStatus, app::DeployStatus::Idle);
    EXPECT_EQ(uploads(), 0u);

    flow_.publish("myshop", true);
    EXPECT_EQ(state().deployStatus, app::DeployStatus::Done) << state().deployError.value_or("");
    EXPECT_FALSE(state().shipGateAsk);
    // The override is stored with the product by the name of the gate, so it remains known which
    // warning was passed over.
    EXPECT_EQ(projects_.find("shop-1").value().shipGateOverride, "security");
}

// The same failed tests are tried twice: the page without a backend goes live, and once hasBackend
// is set the next publish is held.
TEST_F(PublishTest, FailingTestsHoldOnlyAProductWithABackend) {
    builtProduct();
    payFee("shop-1");
    pipeline_.update([](app::PipelineState& state) { state.testStatus = app::TestStatus::Fail; });
    flow_.publish("myshop", false);
    EXPECT_EQ(state().deployStatus, app::DeployStatus::Done) << state().deployError.value_or("");

    pipeline_.update([](app::PipelineState& state) {
        state.hasBackend = true;
        // The first publish left the status at Done; Idle gives the second attempt a plain start,
        // so a hold can come only from the gate.
        state.deployStatus = app::DeployStatus::Idle;
    });
    // No address is passed because the product already has a live one from the publish above.
    flow_.publish(std::nullopt, false);
    EXPECT_EQ(state().shipGateAsk, app::ShipGate::Test);
}

TEST_F(PublishTest, NothingLeavesTheMachineWhenThePackedFilesBreakALimit) {
    builtProduct();
    payFee("shop-1");
    // The fee is paid and the gates are open, so the missing start page is the one thing left that
    // can stop the upload.
    fs::remove(folder_ / "dist" / "index.html");
    flow_.publish("myshop", false);
    EXPECT_EQ(state().deployStatus, app::DeployStatus::Error);
    EXPECT_EQ(state().deployError, "no-index");
    EXPECT_EQ(uploads(), 0u);

    // A publish under way is not started twice.
    pipeline_.update([](app::PipelineState& state) { state.deployStatus = app::DeployStatus::Uploading; });
    // The status was set to Uploading by hand, so this call has to return before it packs or sends
    // anything.
    flow_.publish("myshop", false);
    EXPECT_EQ(uploads(), 0u);
}

// The verification arrives after the publish has finished, when the screen may have moved on. A
// late result counts only if both the publish and the open product are still the ones it was
// started for.
TEST_F(PublishTest, ALateVerificationOnlyTouchesItsOwnPublishOfTheOpenProduct) {
    builtProduct();
    payFee("shop-1");
    std::vector<std::function<void()>> deferred;
    background_ = [&deferred](std::function<void()> work) { deferred.push_back(std::move(work)); };
    fakes::PublishReport report;
    report.verify = app::Json::array({"data_path_broken"});
    standIn_.reportNextPublish("shop-1", report);
    flow_.publish("myshop", false);
    ASSERT_EQ(state().deployStatus, app::DeployStatus::Done) << state().deployError.value_or("");
    // Each publish queues exactly one piece of background work, its verification, so front() below
    // is known to belong to it.
    ASSERT_EQ(deferred.size(), 1u);
    deferred.front()();
    EXPECT_EQ(state().deployWarning, app::DeployWarning::DataPath);

    // A republish came first: the first publish's verification is dropped.
    deferred.clear();
    standIn_.reportNextPublish("shop-1", report);
    flow_.publish(std::nullopt, false);
    ASSERT_EQ(deferred.size(), 1u);
    // Copied before the queue is cleared, so that it can run after the second publish and arrive
    // out of order.
    const auto lateVerification = deferred.front();
    deferred.clear();
    standIn_.reportNextPublish("shop-1", fakes::PublishReport{});
    flow_.publish(std::nullopt, false);
    lateVerification();
    // The newer publish had nothing to report and its own verification has not run, so a warning
    // here could come only from the outdated one.
    EXPECT_FALSE(state().deployWarning);

    // Another product was opened: its screen is left alone.
    deferred.clear();
    standIn_.reportNextPublish("shop-1", report);
    flow_.publish(std::nullopt, false);
    // The opening of another product is imitated in the store, and the warning is cleared so that
    // any later one must come from the late verification.
    pipeline_.update([](app::PipelineState& state) {
        state.currentProjectId = "other";
        state.deployWarning.reset();
    });
    deferred.front()();
    EXPECT_FALSE(state().deployWarning);
}

TEST_F(PublishTest, TheHostingStatusIsReadWhileTheOpenProductStandsPublished) {
    // The watch is given a runner that does its work at once, so the status is already there when
    // the update that caused it returns.
    app::HostingStatusWatch watch(pipeline_, session_, [](std::function<void()> work) { work(); },
                                  [this] { return app::BackendContext{cloud_, http_, clock_, std::string("tok-1")}; });
    standIn_.answer("GET", "/api/billing/hosting-status",
                    fakes::StandInOutcome::json(200, {{"status", "none"}, {"suspended", true}}));
    builtProduct();
    EXPECT_FALSE(state().hostingStatus);
    // Done together with an address is what makes the watch ask for the hosting status; the
    // finished but unpublished product above did not.
    pipeline_.update([](app::PipelineState& state) {
        state.deployStatus = app::DeployStatus::Done;
        state.deployUrl = "https://myshop.localhost/";
    });
    ASSERT_TRUE(state().hostingStatus);
    EXPECT_TRUE(state().hostingStatus->suspended);

    // As soon as a new publish begins the old status is removed, so a suspended notice does not
    // stay on screen during it.
    pipeline_.update([](app::PipelineState& state) { state.deployStatus = app::DeployStatus::Building; });
    EXPECT_FALSE(state().hostingStatus);
}

}  // namespace
}  // namespace lumra::test
