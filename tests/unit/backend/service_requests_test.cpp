/*
 * Checks the calls that save a function secret, configure payments and fetch an admin link, plus
 * the helpers that parse amounts, pick a preview port and build the webhook address. The three
 * calls share a pattern: a table pairs a scripted answer with the error it must become, and
 * afterwards the recorded requests are checked for what was sent. Known refusals turn into short
 * fixed codes, and others keep the service's text with the status. Where that text repeats a
 * submitted secret, the secret must be masked.
 */
#include "app/backend/service_requests.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend_fixture.h"

namespace lumra::test {
namespace {

using fakes::StandInOutcome;

constexpr const char* kSecretsPath = "/api/backend/function-secrets";
constexpr const char* kPaymentsPath = "/api/backend/payments-config";
constexpr const char* kAdminLinkPath = "/api/backend/admin-link";

// An answer and the error it must end in; none for success.
struct Refusal {
    StandInOutcome answer;
    std::optional<std::string> error;
};

class ServiceRequestsTest : public SignedInFixture {};

TEST_F(ServiceRequestsTest, SavesASecretAndNeverRepeatsItsValue) {
    const std::string value = "sk-live-9f8e7d";
    // 404 and 409 become codes whatever their text says. The 400 answer echoes the submitted
    // value, which has to come out as three asterisks. A body that isn't JSON falls back to a
    // fixed text, so its markup doesn't reach the user.
    const std::vector<Refusal> cases{
        {StandInOutcome::json(200, {{"ok", true}}), std::nullopt},
        {StandInOutcome::json(404, {{"error", "not_found"}}), "feature-unavailable"},
        {StandInOutcome::json(409, {{"error", "backend provisioning"}}), "backend-not-ready"},
        {StandInOutcome::json(400, {{"error", "Key " + value + " is malformed"}}), "Key *** is malformed (400)"},
        {StandInOutcome::text(500, "<html>oops</html>"), "Anahtar kaydedilemedi (500)"},
    };
    for (const auto& each : cases) {
        standIn.answer("POST", kSecretsPath, each.answer);
        // The value goes in with blanks and a newline around it, and the first request must carry
        // it bare.
        const auto saved = app::saveFunctionSecret(context(), "p-1", "OPENAI_API_KEY", "  " + value + "\n");
        if (!each.error) {
            EXPECT_TRUE(saved.ok()) << saved.error();
            continue;
        }
        ASSERT_FALSE(saved.ok()) << each.answer.status;
        EXPECT_EQ(saved.error(), *each.error);
    }
    const auto sent = requestsTo(kSecretsPath);
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");
    EXPECT_EQ(nlohmann::json::parse(sent[0].body),
              (nlohmann::json{{"clientId", "p-1"}, {"secretName", "OPENAI_API_KEY"}, {"secretValue", value}}));

    // With nobody listening the error is built on this side, and it must not contain the value
    // either.
    const auto closed = app::CloudService::create("http://127.0.0.1:" + std::to_string(closedLoopbackPort())).value();
    const auto offline = app::saveFunctionSecret({closed, http, clock, std::string("tok-1")}, "p-1", "OPENAI_API_KEY",
                                                 value);
    ASSERT_FALSE(offline.ok());
    EXPECT_EQ(offline.error().find(value), std::string::npos) << offline.error();
    const app::BackendContext signedOut{*service, http, clock, std::nullopt};
    EXPECT_EQ(app::saveFunctionSecret(signedOut, "p-1", "OPENAI_API_KEY", value).error(), "Lumra token yok");
}

TEST_F(ServiceRequestsTest, ConfiguresPaymentsAndNamesAnInvalidKey) {
    // Both secrets carry outer blanks to show that they are trimmed before sending.
    const app::PaymentsConfig config{" sk_test_abc123 ", "whsec_xyz789\t", 999, app::PaymentCurrency::Try,
                                     app::PaymentInterval::Year};
    // The status is looked at first: a 409 means not ready even when its code names an invalid
    // key. After that the code decides, as in the 400 case whose text says nothing useful. Without
    // a code, a text that mentions a key in English or Turkish, in upper or lower case, counts as
    // an invalid key. Anything else keeps its text, with the webhook secret masked.
    const std::vector<Refusal> cases{
        {StandInOutcome::json(200, {{"ok", true}}), std::nullopt},
        {StandInOutcome::json(404, {}), "no-backend"},
        {StandInOutcome::json(409, {{"code", "stripe_key_invalid"}}), "backend-not-ready"},
        {StandInOutcome::json(400, {{"code", "stripe_key_invalid"}, {"error", "nope"}}), "stripe-key-invalid"},
        {StandInOutcome::json(502, {{"error", "Invalid API Key provided: sk_test_abc123"}}), "stripe-key-invalid"},
        {StandInOutcome::json(502, {{"error", "Geçersiz ANAHTAR"}}), "stripe-key-invalid"},
        {StandInOutcome::json(502, {{"error", "upstream timeout"}}), "upstream timeout (502)"},
        {StandInOutcome::json(400, {{"error", "bad secret whsec_xyz789"}}), "bad secret *** (400)"},
        {StandInOutcome::json(500, {}), "Ödeme yapılandırılamadı (500)"},
    };
    for (const auto& each : cases) {
        standIn.answer("POST", kPaymentsPath, each.answer);
        const auto configured = app::configurePayments(context(), "p-1", config);
        if (!each.error) {
            EXPECT_TRUE(configured.ok()) << configured.error();
            continue;
        }
        ASSERT_FALSE(configured.ok()) << each.answer.body;
        EXPECT_EQ(configured.error(), *each.error) << each.answer.body;
    }
    const auto sent = requestsTo(kPaymentsPath);
    ASSERT_EQ(sent.size(), cases.size());
    // The amount is sent as a number, and currency and interval as lowercase words.
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), (nlohmann::json{{"clientId", "p-1"},
                                                                    {"stripeSecret", "sk_test_abc123"},
                                                                    {"stripeWebhookSecret", "whsec_xyz789"},
                                                                    {"amountCents", 999},
                                                                    {"currency", "try"},
                                                                    {"interval", "year"}}));
}

TEST(PaymentAmounts, ReadsTheWholeTypedTextAsCents) {
    struct Case {
        const char* typed;
        std::optional<long long> cents;
    };
    // A comma or a point may mark the decimals, and outer blanks are ignored, but the rest must be
    // one plain number: no sign, exponent, grouping or trailing letters. Amounts are rounded to
    // whole cents before the minimum of 50 applies, so 0.495 becomes 50 and passes while 0.494
    // becomes 49 and is refused. 9.995 has no exact binary form, so a change in the arithmetic can
    // easily tip that case to 999. An amount that is far too large is refused too.
    const std::vector<Case> cases{
        {"9", 900},      {"9,99", 999},    {" 12.5 ", 1250}, {"0.50", 50},     {".5", 50},
        {"9.995", 1000}, {"9.994", 999},   {"0.49", {}},     {"0.494", {}},    {"0.495", 50},
        {"", {}},        {" ", {}},        {".", {}},        {"abc", {}},      {"9abc", {}},
        {"1e3", {}},     {"-5", {}},       {"1.2.3", {}},    {"9,99,1", {}},   {"1 000", {}},
        {"99999999999999", {}},
    };
    for (const auto& each : cases) EXPECT_EQ(app::amountCents(each.typed), each.cents) << '"' << each.typed << '"';
}

TEST_F(ServiceRequestsTest, RequestsAnAdminLinkAndOpensOnlyWebAddresses) {
    // A 200 is a success only if its link field holds a web address; another scheme, or the
    // address under another name, is invalid. For a 409 the reason may stand in either code or
    // error, and a reason other than not_deployed means the backend isn't ready.
    const std::vector<Refusal> cases{
        {StandInOutcome::json(200, {{"link", "https://shop.example.app/admin#t=1"}}), std::nullopt},
        {StandInOutcome::json(200, {{"link", "javascript:alert(1)"}}), std::string(app::kAdminLinkInvalid)},
        {StandInOutcome::json(200, {{"link", "file:///etc/passwd"}}), std::string(app::kAdminLinkInvalid)},
        {StandInOutcome::json(200, {{"url", "https://x.example/"}}), std::string(app::kAdminLinkInvalid)},
        {StandInOutcome::json(404, {}), "no-backend"},
        {StandInOutcome::json(409, {{"code", "not_deployed"}}), "not-deployed"},
        {StandInOutcome::json(409, {{"error", "not_deployed"}}), "not-deployed"},
        {StandInOutcome::json(409, {{"error", "provisioning"}}), "backend-not-ready"},
        {StandInOutcome::json(500, {}), "Yönetici girişi hazırlanamadı (500)"},
    };
    for (const auto& each : cases) {
        standIn.answer("POST", kAdminLinkPath, each.answer);
        // The address names no port, so the request must carry the default 5173.
        const app::AdminPreview preview{app::previewPort("http://localhost/")};
        const auto link = app::requestAdminLink(context(), "p-1", preview);
        if (!each.error) {
            ASSERT_TRUE(link.ok()) << link.error();
            EXPECT_EQ(link.value(), "https://shop.example.app/admin#t=1");
            continue;
        }
        ASSERT_FALSE(link.ok()) << each.answer.body;
        EXPECT_EQ(link.error(), *each.error) << each.answer.body;
    }
    // The live target sends no port. This call is the one request beyond the table, hence the + 1
    // below.
    standIn.answer("POST", kAdminLinkPath, cases[0].answer);
    EXPECT_TRUE(app::requestAdminLink(context(), "p-1", app::AdminLive{}).ok());
    const auto sent = requestsTo(kAdminLinkPath);
    ASSERT_EQ(sent.size(), cases.size() + 1);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body),
              (nlohmann::json{{"clientId", "p-1"}, {"target", "preview"}, {"port", 5173}}));
    EXPECT_EQ(nlohmann::json::parse(sent.back().body), (nlohmann::json{{"clientId", "p-1"}, {"target", "live"}}));
}

TEST(AdminPreviewPort, UsesTheAddressPortOrTheDevelopmentDefault) {
    struct Case {
        const char* address;
        int port;
    };
    // Only a colon after the host starts a port: those inside IPv6 brackets, in the user part or
    // in the path don't count. 99999 is above the highest port, 65535, and falls back to the
    // default, as does a colon with nothing after it.
    const std::vector<Case> cases{
        {"http://localhost:5174/", 5174}, {"http://localhost/", 5173},       {"http://127.0.0.1:4000", 4000},
        {"http://[::1]:5180/x", 5180},    {"http://[::1]/", 5173},           {"http://u:p@host:81/a:b", 81},
        {"http://localhost:99999/", 5173}, {"http://localhost:/", 5173},     {"", 5173},
    };
    for (const auto& each : cases) EXPECT_EQ(app::previewPort(each.address), each.port) << each.address;
}

TEST_F(ServiceRequestsTest, BuildsTheWebhookAddressFromTheLiveHostsFirstLabel) {
    // The host's first label is lowercased to form the slug and the path is dropped, while the
    // base comes from the service rather than the live site. Without a live address there is no
    // slug, so no webhook address.
    EXPECT_EQ(app::stripeWebhookAddress(*service, "https://My-Shop.example.app/pricing"),
              standIn.baseUrl() + "/api/app/stripe-webhook?slug=my-shop");
    EXPECT_EQ(app::stripeWebhookAddress(*service, ""), std::nullopt);
}

}  // namespace
}  // namespace lumra::test
