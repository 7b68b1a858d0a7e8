/*
 * Covers the layers under the cloud calls: sending a request, turning transport failures into a
 * feature's own codes, accepting service addresses and encoding query values. An HTTP answer of
 * whatever status counts as a response, and only a failure to get one becomes an error. Error
 * texts are checked for what they name as well as for what they leave out.
 */
#include "app/cloud/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <thread>

#include "app/cloud/fetch_with_timeout.h"
#include "app/cloud/url_encoding.h"
#include "cloud_fixture.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using app::TransportFailure;
using fakes::StandInOutcome;

// The timeout code comes first and the code for other transport failures second. Swapping them
// would still compile.
const app::TransportCodes kDeployCodes{"deploy-timeout", "deploy-network"};

class HttpClientTest : public CloudFixture {};

TEST_F(HttpClientTest, AnAnswerOfAnyStatusComesBackWithBodyAndLowerCaseHeaders) {
    standIn.answer("GET", "/api/config", StandInOutcome::text(418, "short and stout"));
    const auto result = http.send({.method = "GET", .url = cloud().url("/api/config")});
    const auto* response = std::get_if<app::HttpResponse>(&result);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 418);
    EXPECT_EQ(response->body, "short and stout");
    // The name is asked for in mixed case although the stored names are lower case, so the lookup
    // must ignore case.
    EXPECT_EQ(app::headerValue(response->headers, "Content-Type"), "text/html");
    // The parameter is an unsigned char because std::isupper is undefined for negative values,
    // which a plain char can hold.
    for (const auto& header : response->headers)
        EXPECT_TRUE(std::ranges::none_of(header.first, [](unsigned char c) { return std::isupper(c); })) << header.first;
}

TEST_F(HttpClientTest, FetchWithTimeoutFailsWithTheFeaturesCodes) {
    standIn.answer("POST", "/api/deploy", StandInOutcome::json(200, {{"ok", true}}, 5000ms));
    const auto slow = app::fetchWithTimeout(http, {.method = "POST", .url = cloud().url("/api/deploy")}, 200ms, kDeployCodes);
    ASSERT_FALSE(slow.ok());
    EXPECT_EQ(slow.error(), "deploy-timeout");

    standIn.answer("POST", "/api/deploy", StandInOutcome::json(500, {{"error", "x"}}));
    const auto refused = app::fetchWithTimeout(http, {.method = "POST", .url = cloud().url("/api/deploy")}, 2000ms, kDeployCodes);
    // A 500 is a success at this level: the caller gets the status and decides what it means. Only
    // the timeout before and the refused connection after turn into codes.
    ASSERT_TRUE(refused.ok()) << refused.error();
    EXPECT_EQ(refused.value().status, 500);

    const auto gone = cloud();
    standIn.stop();
    const auto down = app::fetchWithTimeout(http, {.method = "POST", .url = gone.url("/api/deploy")}, 2000ms, kDeployCodes);
    ASSERT_FALSE(down.ok());
    EXPECT_EQ(down.error(), "deploy-network");
}

// The answer takes 10 s and the request allows 20 s, so ending in under 5 s can only be the work
// of the cancel sent after about 200 ms.
TEST_F(HttpClientTest, CancellingEndsARequestUnderWayAndRefusesNewOnes) {
    standIn.answer("GET", "/api/config", StandInOutcome::json(200, {{"managedAi", true}}, 10000ms));
    const auto started = std::chrono::steady_clock::now();
    std::thread canceller([this] {
        std::this_thread::sleep_for(200ms);
        http.cancelAll();
    });
    const auto waiting = http.send({.method = "GET", .url = cloud().url("/api/config"), .timeout = 20000ms});
    // Joined before any check, because destroying a thread that is still joinable ends the whole
    // program.
    canceller.join();
    EXPECT_TRUE(std::holds_alternative<app::TransportError>(waiting));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    // Cancelling is lasting: the same client refuses this later request too, although nothing else
    // cancels it.
    EXPECT_TRUE(std::holds_alternative<app::TransportError>(http.send({.method = "GET", .url = cloud().url("/api/config")})));
}

TEST_F(HttpClientTest, TransportFailuresAreToldApartAndNameTheRequestButNoSecret) {
    const std::string secret = "tok-very-secret";
    const auto gone = cloud();
    standIn.stop();
    const auto result = http.send({.method = "GET",
                                   .url = gone.url("/api/backend/delete?clientId=p1"),
                                   .headers = {{"x-api-key", secret}},
                                   .timeout = 2000ms});
    const auto* error = std::get_if<app::TransportError>(&result);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->failure, TransportFailure::ConnectionRefused);
    // The colon directly after the path shows that the query was cut off, so the client id stays
    // out of the message just as the header value does.
    EXPECT_NE(error->message.find("GET " + gone.baseUrl() + "/api/backend/delete:"), std::string::npos) << error->message;
    EXPECT_EQ(error->message.find(secret), std::string::npos);
    EXPECT_EQ(error->message.find("clientId"), std::string::npos);
}

// Sent as it stands, the value would end its own header and begin another one named x-admin. The
// client refuses the whole request, and its message names the header but not the value.
TEST_F(HttpClientTest, AHeaderWithALineBreakIsNotSent) {
    const auto result = http.send({.method = "GET",
                                   .url = cloud().url("/api/config"),
                                   .headers = {{"x-api-key", "tok\r\nx-admin: yes"}}});
    const auto* error = std::get_if<app::TransportError>(&result);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message.find("tok"), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("x-api-key"), std::string::npos) << error->message;
    EXPECT_TRUE(standIn.requests().empty());
}

TEST(CloudServiceAddress, OnlyHttpsOrLoopbackHttpOriginsAreAccepted) {
    struct Case {
        const char* address;
        const char* expected;  // null when refused
    };
    const std::vector<Case> cases{
        {"https://cloud.example.test", "https://cloud.example.test"},
        {"https://cloud.example.test/", "https://cloud.example.test"},
        {"http://127.0.0.1:4100", "http://127.0.0.1:4100"},
        {"http://localhost:8080/", "http://localhost:8080"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"http://cloud.example.test", nullptr},
        {"http://127.0.0.1.evil.test", nullptr},
        {"http://localhost@evil.test", nullptr},
        {"https://cloud.example.test/base", nullptr},
        {"ftp://cloud.example.test", nullptr},
        {"https://", nullptr},
        {"", nullptr},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.address);
        const auto cloud = app::CloudService::create(each.address);
        if (each.expected) {
            ASSERT_TRUE(cloud.ok()) << cloud.error();
            EXPECT_EQ(cloud.value().baseUrl(), each.expected);
            EXPECT_EQ(cloud.value().url("/api/config"), std::string(each.expected) + "/api/config");
        } else {
            EXPECT_FALSE(cloud.ok());
        }
    }
}

// The first line holds punctuation that passes through unchanged. Encoding works on UTF-8 bytes,
// not characters, so the single letter ş becomes two escapes, %C5 and %9F. The percent sign is
// escaped as well, as %25; otherwise a value that already contains one would decode to something
// else.
TEST(UriComponent, ReservedAndNonAsciiBytesArePercentEncoded) {
    EXPECT_EQ(app::encodeUriComponent("a-Z_0.!~*'()"), "a-Z_0.!~*'()");
    EXPECT_EQ(app::encodeUriComponent("a b/c?d&e=f#g%"), "a%20b%2Fc%3Fd%26e%3Df%23g%25");
    EXPECT_EQ(app::encodeUriComponent("ş"), "%C5%9F");
}

}  // namespace
}  // namespace lumra::test
