#include "app/publish/deploy_requests.h"

#include <gtest/gtest.h>

#include "cloud_fixture.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using fakes::StandInOutcome;

constexpr const char* kDeployPath = "/api/deploy";
constexpr const char* kCheckPath = "/api/deploy/check";
constexpr const char* kVerifyPath = "/api/deploy/verify";

// Long enough for a loopback answer, short enough that a delayed answer
// ends the wait quickly.
constexpr auto kShortTimeout = 300ms;
// Ten times the short timeout, so the client has given up well before the answer comes.
constexpr auto kLateAnswer = 3s;

// The content is already Base64, as the upload passes it on unchanged. The quotes and the
// non-ASCII letter in the idea make the exact comparison of the body cover JSON escaping and UTF-8
// too. Designated initializers have to follow the order in which the members are declared.
app::DeployRequest sampleRequest() {
    return {
        .clientId = "p-1",
        .idea = "Kuaför \"randevu\" sistemi",
        .slug = std::nullopt,
        .anonymous = false,
        .files = {{"index.html", "PGh0bWw+"}, {"assets/app.js", "Y29uc29sZS5sb2coMSk="}},
    };
}

class DeployRequestsTest : public SignedInFixture {};

TEST_F(DeployRequestsTest, SendsTheProductAndReadsTheLiveAddress) {
    // Warnings that are not strings are dropped one by one: the 7 and the null disappear, and the
    // code after them is still read.
    standIn.answer("POST", kDeployPath,
                   StandInOutcome::json(200, {{"url", "https://kuafor.example.app"},
                                              {"warnings", {"email_setup_unverified", 7, nullptr, "auth_config_failed"}}}));
    const auto answer = app::uploadDeploy(context(), sampleRequest());
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), (app::DeployAnswer{"https://kuafor.example.app",
                                                 {"email_setup_unverified", "auth_config_failed"}}));

    auto withSlug = sampleRequest();
    withSlug.slug = "kuafor";
    withSlug.anonymous = true;
    // The answer set above serves this second upload as well.
    ASSERT_TRUE(app::uploadDeploy(context(), withSlug).ok());

    const auto sent = requestsTo(kDeployPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    // The whole object is compared, so an extra member would fail. A missing slug is sent as an
    // explicit null, while anonymous is left out when false and appears only in the second
    // request.
    EXPECT_EQ(nlohmann::json::parse(sent[0].body),
              (nlohmann::json{{"clientId", "p-1"},
                              {"idea", "Kuaför \"randevu\" sistemi"},
                              {"slug", nullptr},
                              {"files",
                               {{{"path", "index.html"}, {"contentBase64", "PGh0bWw+"}},
                                {{"path", "assets/app.js"}, {"contentBase64", "Y29uc29sZS5sb2coMSk="}}}}}));
    const auto second = nlohmann::json::parse(sent[1].body);
    EXPECT_EQ(second["slug"], "kuafor");
    EXPECT_EQ(second["anonymous"], true);
}

TEST_F(DeployRequestsTest, AcceptsOnlyAnHttpsAddress) {
    const std::vector<StandInOutcome> answers{
        StandInOutcome::json(200, {{"url", "http://kuafor.example.app"}}),
        StandInOutcome::json(200, {{"url", "ftp://https://kuafor.example.app"}}),
        StandInOutcome::json(200, {{"url", 42}}),
        StandInOutcome::json(200, {{"warnings", {"email_delivery_down"}}}),
        StandInOutcome::text(200, "https://kuafor.example.app"),
    };
    for (std::size_t i = 0; i < answers.size(); ++i) {
        standIn.answer("POST", kDeployPath, answers[i]);
        const auto answer = app::uploadDeploy(context(), sampleRequest());
        ASSERT_FALSE(answer.ok()) << i;
        EXPECT_EQ(answer.error(), "no-url") << i;
    }

    // Status 201 counts as success like 200. Warnings that come as a plain string instead of a
    // list are read as none and do not spoil the upload.
    standIn.answer("POST", kDeployPath,
                   StandInOutcome::json(201, {{"url", "https://a.example.app"}, {"warnings", "email_delivery_down"}}));
    const auto answer = app::uploadDeploy(context(), sampleRequest());
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer.value().warnings.empty());
}

// The code depends on the status and the error text together. A text that is known under one
// status falls back to "deploy-failed-" plus the number under another, as "ship_required" does
// with 403.
TEST_F(DeployRequestsTest, MapsEachRefusalToItsCode) {
    struct Case {
        StandInOutcome answer;
        std::string code;
    };
    const auto refusal = [](int status, const char* error) {
        return StandInOutcome::json(status, {{"error", error}});
    };
    // Under 400 the text is searched for known phrases without regard to case, and several cases
    // contain "slug" beside another phrase. The other phrase wins, so the test for "slug" has to
    // come last: "slug too large" is "too-large", not "slug-invalid". The dot in "index.html" is
    // literal, so "index_html" does not match. A body that is not JSON, or an error that is not a
    // string, gives the fallback code, and the code member is not consulted.
    const std::vector<Case> cases{
        {refusal(402, "ship_required"), "ship-required"},
        {refusal(403, "ship_required"), "deploy-failed-403"},
        {StandInOutcome::text(402, "ship_required"), "deploy-failed-402"},
        {refusal(503, "deploy_state_unknown"), "deploy-state-unknown"},
        {refusal(500, "deploy_state_unknown"), "deploy-failed-500"},
        {refusal(400, "files[3].PATH Invalid: slug.exe"), "unsupported-file"},
        {refusal(400, "too many files for slug"), "too-many-files"},
        {refusal(413, "Payload too large"), "too-large"},
        {refusal(400, "slug too large"), "too-large"},
        {refusal(400, "index.html required"), "no-index"},
        {refusal(400, "index_html required"), "deploy-failed-400"},
        {refusal(400, "files empty"), "dist-empty"},
        {refusal(400, "slug already taken"), "slug-invalid"},
        {refusal(409, "slug already taken"), "deploy-failed-409"},
        {StandInOutcome::json(400, {{"error", 12}, {"code", "slug"}}), "deploy-failed-400"},
        {StandInOutcome::json(500, nlohmann::json::object()), "deploy-failed-500"},
    };
    for (const auto& each : cases) {
        standIn.answer("POST", kDeployPath, each.answer);
        const auto answer = app::uploadDeploy(context(), sampleRequest());
        ASSERT_FALSE(answer.ok()) << each.answer.body;
        EXPECT_EQ(answer.error(), each.code) << each.answer.status << " " << each.answer.body;
    }
}

// A timeout and a lost connection have separate codes, and a missing token is reported before
// anything is sent.
TEST_F(DeployRequestsTest, NamesTransportFailuresAndAMissingToken) {
    EXPECT_EQ(app::uploadDeploy(signedOut(), sampleRequest()).error(), "lumra-auth-required");
    EXPECT_TRUE(requestsTo(kDeployPath).empty());

    // The late answer is a valid one, so the error can come only from the wait.
    standIn.answer("POST", kDeployPath, StandInOutcome::json(200, {{"url", "https://a.example.app"}}, kLateAnswer));
    EXPECT_EQ(app::uploadDeploy(context(), sampleRequest(), kShortTimeout).error(), "deploy-timeout");

    standIn.stop();
    EXPECT_EQ(app::uploadDeploy(context(), sampleRequest()).error(), "deploy-network");
}

// Taken is the result for an unavailable name whose reason is absent or not "invalid". Unknown
// covers whatever gives no clear answer: a failed status, a body that is not JSON, the string
// "true" in place of a boolean, or a timeout.
TEST_F(DeployRequestsTest, ChecksAnAddressName) {
    struct Case {
        StandInOutcome answer;
        app::SlugAvailability availability;
    };
    const std::vector<Case> cases{
        {StandInOutcome::json(200, {{"available", true}}), app::SlugAvailability::Available},
        {StandInOutcome::json(200, {{"available", false}, {"reason", "invalid"}}), app::SlugAvailability::Invalid},
        {StandInOutcome::json(200, {{"available", false}, {"reason", "reserved"}}), app::SlugAvailability::Taken},
        {StandInOutcome::json(200, {{"available", false}}), app::SlugAvailability::Taken},
        {StandInOutcome::json(200, {{"available", "true"}}), app::SlugAvailability::Unknown},
        {StandInOutcome::json(500, {{"available", true}}), app::SlugAvailability::Unknown},
        {StandInOutcome::text(200, "<html>"), app::SlugAvailability::Unknown},
        {StandInOutcome::json(200, {{"available", true}}, kLateAnswer), app::SlugAvailability::Unknown},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        standIn.answer("GET", kCheckPath, cases[i].answer);
        // The blank and the ampersand need percent-encoding in the query. Sent as it is, the
        // ampersand would end the slug at "my-shop".
        EXPECT_EQ(app::checkSlug(context(), "p 1", "my-shop&x", kShortTimeout), cases[i].availability) << i;
    }
    const auto sent = requestsTo(kCheckPath);
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent[0].queryValue("slug"), "my-shop&x");
    EXPECT_EQ(sent[0].queryValue("clientId"), "p 1");
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");

    EXPECT_EQ(app::checkSlug(signedOut(), "p-1", "my-shop"), app::SlugAvailability::Unknown);
    EXPECT_EQ(requestsTo(kCheckPath).size(), cases.size());
}

// The caller gets the same empty list for a failed verification as for one without findings, so
// trouble with this call does not show up as a warning.
TEST_F(DeployRequestsTest, VerificationWarningsAreNoneOnAnyFailure) {
    standIn.answer("POST", kVerifyPath, StandInOutcome::json(200, {{"warnings", {"data_path_broken", false}}}));
    EXPECT_EQ(app::verifyDeploy(context(), "p-1"), std::vector<std::string>{"data_path_broken"});
    const auto sent = requestsTo(kVerifyPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), (nlohmann::json{{"clientId", "p-1"}}));
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");

    // These bodies all carry the warning code, so an empty list shows that the status, the format
    // or the delay made the difference.
    for (const auto& failure : {StandInOutcome::json(500, {{"warnings", {"data_path_broken"}}}),
                                StandInOutcome::text(200, "data_path_broken"),
                                StandInOutcome::json(200, {{"warnings", {"data_path_broken"}}}, kLateAnswer)}) {
        standIn.answer("POST", kVerifyPath, failure);
        EXPECT_TRUE(app::verifyDeploy(context(), "p-1", kShortTimeout).empty()) << failure.body;
    }
    EXPECT_TRUE(app::verifyDeploy(signedOut(), "p-1").empty());
    // One successful call and three failed ones reached the service; the signed-out call added
    // none.
    EXPECT_EQ(requestsTo(kVerifyPath).size(), 4u);
}

}  // namespace
}  // namespace lumra::test
