#include <gtest/gtest.h>

#include "app/cloud/backend_delete.h"
#include "app/cloud/cloud_config.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/loop_telemetry.h"
#include "cloud_fixture.h"

namespace lumra::test {
namespace {

using fakes::StandInOutcome;

// Kept as an optional so that it can be passed as the token and also compared directly with a
// recorded header, which may be absent.
const std::optional<std::string> kHeaderToken = "tok-secret-42";
const std::optional<std::string> kNoToken;

// GoogleTest builds a new fixture for each test, so the recorded requests, and indexes such as
// at(0), cover that test alone.
class CloudRequests : public CloudFixture {};

// An empty token counts as a missing one for the JSON headers. The two builders fail with
// different texts, and both are compared exactly, so rewording either one breaks this test.
TEST(CloudHeaders, TheTokenGoesRawIntoXApiKeyAndAMissingTokenFailsWithItsOwnCode) {
    const auto json = app::cloudJsonHeaders(kHeaderToken);
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(json.value(), (app::HttpHeaders{{"x-api-key", *kHeaderToken}, {"content-type", "application/json"}}));
    EXPECT_EQ(app::cloudJsonHeaders(kNoToken).error(), "Lumra token yok");
    EXPECT_EQ(app::cloudJsonHeaders("").error(), "Lumra token yok");

    // This builder adds only the key to the headers it is handed, so no content-type appears
    // unless the caller passes one.
    const auto auth = app::cloudAuthHeaders(kHeaderToken, {{"accept", "application/json"}});
    ASSERT_TRUE(auth.ok());
    EXPECT_EQ(auth.value(), (app::HttpHeaders{{"x-api-key", *kHeaderToken}, {"accept", "application/json"}}));
    EXPECT_EQ(app::cloudAuthHeaders(kNoToken).error(), "lumra-auth-required");
}

TEST_F(CloudRequests, TheConfigurationIsFetchedWithoutTheTokenAndOnlyExactlyTrueTurnsAFlagOn) {
    struct Case {
        const char* name;
        StandInOutcome answer;
        std::optional<app::CloudConfig> expected;
    };
    // A member that is missing or not a boolean reads as false within a valid configuration. An
    // error status or a body that is not JSON gives no configuration at all, even when the body
    // says managedAi is true.
    const std::vector<Case> cases{
        {"both on", StandInOutcome::json(200, {{"managedAi", true}, {"ecosystem", true}}), app::CloudConfig{true, true}},
        {"truthy is not true", StandInOutcome::json(200, {{"managedAi", 1}, {"ecosystem", "true"}}),
         app::CloudConfig{false, false}},
        {"missing members", StandInOutcome::json(200, nlohmann::json::object()), app::CloudConfig{false, false}},
        {"error status", StandInOutcome::json(500, {{"managedAi", true}}), std::nullopt},
        {"not JSON", StandInOutcome::text(200, "<html></html>"), std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        standIn.answer("GET", "/api/config", each.answer);
        const auto config = app::fetchCloudConfig(cloud(), http);
        // Has to stop the test on a mismatch: the lines below dereference the expected value
        // whenever a configuration came back.
        ASSERT_EQ(config.has_value(), each.expected.has_value());
        if (config) {
            EXPECT_EQ(config->managedAi, each.expected->managedAi);
            EXPECT_EQ(config->ecosystem, each.expected->ecosystem);
        }
    }
    // Checked once after the loop, over the requests of all the cases together.
    for (const auto& request : standIn.requests()) EXPECT_FALSE(request.header("x-api-key"));
}

TEST_F(CloudRequests, TelemetryIsSentOnlyWithConsentAndAToken) {
    const nlohmann::json record{{"turns", 12}, {"hash", "ab12"}};
    // Each of these two calls lacks exactly one condition, first the consent and then the token,
    // so each condition is shown to block sending by itself.
    app::sendLoopTelemetry(cloud(), http, false, kHeaderToken, record);
    app::sendLoopTelemetry(cloud(), http, true, kNoToken, record);
    EXPECT_TRUE(standIn.requests().empty());

    app::sendLoopTelemetry(cloud(), http, true, kHeaderToken, record);
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/telemetry/loop");
    EXPECT_EQ(requests[0].header("x-api-key"), kHeaderToken);
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(requests[0].body), record);
}

// The call reports nothing back, so the test passes by getting through both calls without an
// exception. The final count of one shows that the 500 was not tried again and that the second
// call never arrived.
TEST_F(CloudRequests, TelemetryFailuresAreSwallowed) {
    standIn.answer("POST", "/api/telemetry/loop", StandInOutcome::text(500, "down"));
    app::sendLoopTelemetry(cloud(), http, true, kHeaderToken, {{"turns", 1}});
    const auto gone = cloud();
    standIn.stop();
    app::sendLoopTelemetry(gone, http, true, kHeaderToken, {{"turns", 1}});
    EXPECT_EQ(standIn.requests().size(), 1u);
}

// Here too only a real true counts: "yes" for deployed reads as false.
TEST_F(CloudRequests, ThePreviewAsksForTheEncodedClientIdWithTheToken) {
    standIn.answer("GET", "/api/backend/delete",
                   StandInOutcome::json(200, {{"hostingOpen", true}, {"backend", true}, {"deployed", "yes"}}));
    const auto preview = app::previewBackendDelete(cloud(), http, kHeaderToken, "id with/slash&x=1");
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->hostingOpen);
    EXPECT_TRUE(preview->backend);
    EXPECT_FALSE(preview->deployed);
    const auto request = standIn.requests().at(0);
    // Sent unencoded, the & in this id would start a second parameter named x. The single query
    // entry checked next shows that it did not.
    EXPECT_EQ(request.queryValue("clientId"), "id with/slash&x=1");
    EXPECT_EQ(request.query.size(), 1u);
    EXPECT_EQ(request.header("x-api-key"), kHeaderToken);
    EXPECT_FALSE(request.header("content-type"));
}

TEST_F(CloudRequests, ThePreviewGivesNothingWithoutTokenOrOnAFailedAnswer) {
    EXPECT_FALSE(app::previewBackendDelete(cloud(), http, kNoToken, "p1"));
    EXPECT_TRUE(standIn.requests().empty());
    // The first answer fails by its status, the second by its body, which is not JSON although the
    // status is 200.
    standIn.answer("GET", "/api/backend/delete", StandInOutcome::json(404, {{"error", "not found"}}));
    EXPECT_FALSE(app::previewBackendDelete(cloud(), http, kHeaderToken, "p1"));
    standIn.answer("GET", "/api/backend/delete", StandInOutcome::text(200, "ok"));
    EXPECT_FALSE(app::previewBackendDelete(cloud(), http, kHeaderToken, "p1"));
}

TEST_F(CloudRequests, DeleteSendsOnlyTheClientIdAndMapsRefusalsToCodes) {
    ASSERT_TRUE(app::deleteBackend(cloud(), http, kHeaderToken, "p-7").ok());
    const auto request = standIn.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("x-api-key"), kHeaderToken);
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(nlohmann::json::parse(request.body), (nlohmann::json{{"clientId", "p-7"}}));

    struct Case {
        StandInOutcome answer;
        std::string expected;
    };
    // The hosting code needs both the 409 and the hosting_active error. A 409 with another error,
    // or the same error under a 404, falls back to the general code ending in the status, such as
    // backend-delete-failed-404. That fallback also covers a body that is not JSON.
    const std::vector<Case> cases{
        {StandInOutcome::json(401, {{"error", "unauthorized"}}), "signin-required"},
        {StandInOutcome::json(409, {{"error", "hosting_active"}}), "hosting-active"},
        {StandInOutcome::json(409, {{"error", "busy"}}), "backend-delete-failed-409"},
        {StandInOutcome::json(404, {{"error", "hosting_active"}}), "backend-delete-failed-404"},
        {StandInOutcome::text(503, "<html>unavailable</html>"), "backend-delete-failed-503"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.expected);
        standIn.answer("POST", "/api/backend/delete", each.answer);
        const auto status = app::deleteBackend(cloud(), http, kHeaderToken, "p-7");
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error(), each.expected);
    }
}

// The code is the same as for a 401 answer, so a caller handles a missing token and a rejected one
// alike.
TEST_F(CloudRequests, DeleteWithoutTokenAsksForSignInAndSendsNothing) {
    EXPECT_EQ(app::deleteBackend(cloud(), http, kNoToken, "p-7").error(), "signin-required");
    EXPECT_TRUE(standIn.requests().empty());
}

// The failure text has to name the path that was called, so an empty or generic message would not
// pass either.
TEST_F(CloudRequests, NoFailureTextCarriesTheToken) {
    const auto gone = cloud();
    standIn.stop();
    const auto status = app::deleteBackend(gone, http, kHeaderToken, "p-7");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().find(*kHeaderToken), std::string::npos) << status.error();
    EXPECT_NE(status.error().find("/api/backend/delete"), std::string::npos) << status.error();
}

}  // namespace
}  // namespace lumra::test
