// The stand-in's publishing: uploads and their refusals, the fee page, the
// published sites over HTTPS, the verification and slug check, and what a
// product stores through its edge functions, service keys, payment settings
// and admin links.
#include <httplib.h>
#include <openssl/evp.h>

#include <chrono>
#include <string>
#include <vector>

#include "cloud_fixture.h"
#include "standin_hosting.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// `send` puts this in the x-api-key header unless a test passes headers of its own.
constexpr const char* kAccountToken = "account-token";

// Base64 turns each started group of three bytes into four characters, so 10 bytes need 4 * ((10 +
// 2) / 3) = 16. EVP_EncodeBlock also writes a closing NUL after those characters; it lands on the
// string's own terminator, so the size leaves no extra room for it.
std::string toBase64(const std::string& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), reinterpret_cast<const unsigned char*>(bytes.data()),
                    static_cast<int>(bytes.size()));
    return text;
}

json siteFile(const std::string& path, const std::string& bytes) {
    return {{"path", path}, {"contentBase64", toBase64(bytes)}};
}

// The slug is a json value rather than a string so that a test can pass nullptr, which sends
// `"slug": null` and asks for a publish without naming an address.
json uploadBody(const std::string& clientId, const json& slug, json files) {
    return {{"clientId", clientId}, {"idea", "a booking page"}, {"slug", slug}, {"files", std::move(files)}};
}

// The logo holds a NUL byte, so its length of 10 is passed explicitly; built from the bare
// literal, the string would stop after 8 bytes. It also shows whether binary content survives the
// upload and the HTTPS download unchanged.
json sampleSite() {
    return json::array({siteFile("index.html", "<h1>Shop</h1>"), siteFile("assets/app.js", "console.log(1)"),
                        siteFile("assets/logo.png", std::string("\x89PNG\r\n\x1a\n\0\x01", 10))});
}

class StandInHostingTest : public CloudFixture {
protected:
    app::HttpResponse send(const std::string& method, const std::string& path, const std::string& body = "",
                           app::HttpHeaders headers = {{"x-api-key", kAccountToken}}) {
        if (!body.empty()) headers.emplace_back("content-type", "application/json");
        const auto result = http.send({method, standIn.baseUrl() + path, headers, body, 60s});
        const auto* response = std::get_if<app::HttpResponse>(&result);
        EXPECT_NE(response, nullptr) << method << " " << path;
        return response ? *response : app::HttpResponse{};
    }
    app::HttpResponse post(const std::string& path, const json& body) { return send("POST", path, body.dump()); }
    app::HttpResponse publish(const json& body) { return post("/api/deploy", body); }
    // Visiting this address is what marks the fee as paid for the client. The id goes into the
    // query unescaped, so use ids made of plain letters, digits and hyphens.
    void payFee(const std::string& clientId) { EXPECT_EQ(send("GET", "/account?ship=" + clientId).status, 200); }

    // GET `path` of the published site at `host` over HTTPS, trusting only
    // the stand-in's certificate.
    httplib::Result fetchSite(const std::string& host, const std::string& path) {
        // The connection goes to the loopback address, and the site is picked by the Host header
        // alone, so made-up host names need no DNS entry. A failed connection or certificate check
        // gives a Result without a response; test it before using `->` wherever a failure should
        // be reported clearly.
        httplib::SSLClient client("127.0.0.1", standIn.httpsPort());
        client.set_ca_cert_path(standIn.certificatePath().c_str());
        client.enable_server_certificate_verification(true);
        client.set_connection_timeout(10s);
        client.set_read_timeout(10s);
        return client.Get(path.c_str(), {{"Host", host}});
    }
};

// Client "p" does not pay in this test, so the table also fixes the order of the checks: each 400
// or 413 it gets comes from a check that runs ahead of the fee, and only a body with nothing else
// wrong reaches 402.
TEST_F(StandInHostingTest, RefusesUploadsAsTheServiceDoes) {
    // Gives the slug "taken-name" an owner for the "another's slug" case below. The same body is
    // refused before the fee and accepted after it.
    ASSERT_EQ(publish(uploadBody("taken-owner", "taken-name", sampleSite())).status, 402);
    payFee("taken-owner");
    ASSERT_EQ(publish(uploadBody("taken-owner", "taken-name", sampleSite())).status, 200);

    const json index = siteFile("index.html", "<p>hi</p>");
    // Puts a valid index.html first, so the path under test is the second entry and the expected
    // error names files[1].
    const auto withPath = [&](const std::string& path) { return json::array({index, siteFile(path, "x")}); };
    // The index and 2000 more make 2001 files. The added ones are empty, which keeps the total
    // small, so the 413 comes from the count and not from the size.
    json tooMany = json::array({index});
    for (int i = 0; i < 2000; ++i) tooMany.push_back(siteFile("f" + std::to_string(i) + ".txt", ""));
    json missingFiles = uploadBody("p", "fine-name", sampleSite());
    missingFiles.erase("files");

    struct Case {
        std::string what;
        json body;
        int status;
        // Left empty where only the status matters; the loop then does not parse the answer's
        // body.
        std::string error;
    };
    const std::vector<Case> cases = {
        {"no body shape", json{{"clientId", "p"}}, 400, ""},
        {"no files member", missingFiles, 400, ""},
        {"a file without content", uploadBody("p", "fine-name", json::array({{{"path", "index.html"}}})), 400, ""},
        {"no files", uploadBody("p", "fine-name", json::array()), 400, "files empty"},
        {"too many files", uploadBody("p", "fine-name", tooMany), 413, "too many files"},
        {"no index", uploadBody("p", "fine-name", json::array({siteFile("sub/index.html", "x")})), 400, "index.html required"},
        {"absolute path", uploadBody("p", "fine-name", withPath("/etc/passwd")), 400, "files[1].path invalid"},
        {"parent segment", uploadBody("p", "fine-name", withPath("assets/../../x")), 400, "files[1].path invalid"},
        {"backslash", uploadBody("p", "fine-name", withPath("assets\\x.js")), 400, "files[1].path invalid"},
        {"empty segment", uploadBody("p", "fine-name", withPath("assets//x.js")), 400, "files[1].path invalid"},
        {"not base64", uploadBody("p", "fine-name", json::array({{{"path", "index.html"}, {"contentBase64", "a*=="}}})),
         400, "files[0].contentBase64 invalid"},
        {"short slug", uploadBody("p", "ab", sampleSite()), 400, "slug invalid"},
        {"double hyphen", uploadBody("p", "my--shop", sampleSite()), 400, "slug invalid"},
        {"leading hyphen", uploadBody("p", "-shop", sampleSite()), 400, "slug invalid"},
        {"upper case", uploadBody("p", "Shop", sampleSite()), 400, "slug invalid"},
        {"64 characters", uploadBody("p", std::string(64, 'a'), sampleSite()), 400, "slug invalid"},
        {"another's slug", uploadBody("p", "taken-name", sampleSite()), 400, "slug taken"},
        {"no slug yet", uploadBody("p", nullptr, sampleSite()), 400, "slug required"},
        {"fee not paid", uploadBody("p", "fine-name", sampleSite()), 402, "ship_required"},
    };
    for (const auto& c : cases) {
        const auto answer = publish(c.body);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        if (!c.error.empty()) {
            EXPECT_EQ(json::parse(answer.body)["error"], c.error) << c.what;
        }
    }
    // Three bytes per four characters: 4 bytes over 50 MiB once decoded. The
    // body is written by hand, since dumping that much JSON is slow.
    const auto refusedSize = send("POST", "/api/deploy",
                                  R"({"clientId":"p","idea":"x","slug":"fine-name","files":[)" + index.dump() +
                                      R"(,{"path":"big.bin","contentBase64":")" + std::string(69'905'072, 'A') +
                                      R"("}]})");
    // The client has not paid either, so a 413 here shows that the size is judged before the fee.
    EXPECT_EQ(refusedSize.status, 413);
    EXPECT_EQ(json::parse(refusedSize.body)["error"], "payload too large");
    // An empty header list drops the account token. The same body with the token gets 402 in the
    // table, so the token is checked before the fee.
    EXPECT_EQ(send("POST", "/api/deploy", uploadBody("p", "fine-name", sampleSite()).dump(), {}).status, 401);
    // None of the refused uploads under this slug may leave files behind.
    EXPECT_FALSE(standIn.publishedFiles("fine-name"));
}

TEST_F(StandInHostingTest, PublishesAfterTheFeeAndServesTheSiteOverHttpsByItsHost) {
    // Each call sends a fresh request, so the checks below follow the state as it changes, and
    // every call uses up one scripted answer if any is waiting.
    const auto health = [&] { return json::parse(send("GET", "/api/backend/health?clientId=shop-1").body); };
    EXPECT_EQ(json::parse(publish(uploadBody("shop-1", "my-shop", sampleSite())).body)["error"], "ship_required");
    payFee("shop-1");
    // Paying the fee is not a publish: the client still counts as not deployed.
    EXPECT_EQ(health(), (json{{"deployed", false}, {"health", "unknown"}}));
    const auto first = publish(uploadBody("shop-1", "my-shop", sampleSite()));
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(health(), (json{{"deployed", true}, {"health", "healthy"}}));
    standIn.answerFirst("GET", "/api/backend/health", {fakes::StandInOutcome::json(200, {{"deployed", true}, {"health", "down"}})});
    EXPECT_EQ(health()["health"], "down");
    EXPECT_EQ(health()["health"], "healthy");
    EXPECT_EQ(json::parse(first.body),
              (json{{"url", "https://my-shop.localhost:" + std::to_string(standIn.httpsPort()) + "/"},
                    {"warnings", json::array()}}));

    // The host is given with its port here and without it below; both forms must find the same
    // site.
    const auto index = fetchSite("my-shop.localhost:" + std::to_string(standIn.httpsPort()), "/");
    ASSERT_TRUE(index) << httplib::to_string(index.error());
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->body, "<h1>Shop</h1>");
    EXPECT_EQ(index->get_header_value("Content-Type"), "text/html");
    const auto logo = fetchSite("my-shop.localhost", "/assets/logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->body, std::string("\x89PNG\r\n\x1a\n\0\x01", 10));
    EXPECT_EQ(logo->get_header_value("Content-Type"), "image/png");
    // A missing file in a known site and a host that has no site both end in 404.
    EXPECT_EQ(fetchSite("my-shop.localhost", "/assets/missing.js")->status, 404);
    EXPECT_EQ(fetchSite("other-shop.localhost", "/")->status, 404);

    // A republish without a slug replaces the files at the same address.
    const auto again = publish(uploadBody("shop-1", nullptr, json::array({siteFile("index.html", "v2")})));
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(json::parse(again.body)["url"], json::parse(first.body)["url"]);
    EXPECT_EQ(fetchSite("my-shop.localhost", "/")->body, "v2");
    // The republish sent only index.html, so a script from the first upload must be gone: a
    // publish replaces the whole set of files and does not merge into it.
    EXPECT_EQ(fetchSite("my-shop.localhost", "/assets/app.js")->status, 404);
}

TEST_F(StandInHostingTest, ReportsScriptedWarningsForOnePublishAndItsLateVerification) {
    payFee("late");
    // The first list is reported by the publish itself, the second by the verify request that
    // follows, and the delay is how long that verify takes to answer. The script has to be in
    // place before the publish it applies to.
    standIn.reportNextPublish("late", {json::array({"email_delivery_down"}), json::array({"data_path_broken"}), 300ms});
    const auto published = publish(uploadBody("late", "late-one", sampleSite()));
    EXPECT_EQ(json::parse(published.body)["warnings"], json::array({"email_delivery_down"}));

    // Taken before the request so that the measured time includes the scripted wait. Only a lower
    // bound is checked, so a slow machine cannot fail the test, and the steady clock is not moved
    // by changes to the system time.
    const auto asked = std::chrono::steady_clock::now();
    const auto verified = post("/api/deploy/verify", {{"clientId", "late"}});
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 300ms);
    EXPECT_EQ(json::parse(verified.body), (json{{"warnings", {"data_path_broken"}}}));

    // The script was for one publish. The next one, and the verification after it, must report
    // nothing, or old warnings would leak into later publishes.
    const auto republished = publish(uploadBody("late", nullptr, sampleSite()));
    EXPECT_EQ(json::parse(republished.body)["warnings"], json::array());
    EXPECT_EQ(json::parse(post("/api/deploy/verify", {{"clientId", "late"}}).body)["warnings"], json::array());
}

// The slug check depends on who asks: "owned" is taken for another client but available to its
// owner, who can publish to it again. A malformed slug is reported as invalid rather than taken.
TEST_F(StandInHostingTest, ChecksSlugsAndReportsNoHostingByDefault) {
    payFee("owner");
    ASSERT_EQ(publish(uploadBody("owner", "owned", sampleSite())).status, 200);
    struct Case {
        std::string slug, clientId;
        json answer;
    };
    const Case cases[] = {
        {"owned", "someone-else", {{"available", false}, {"reason", "taken"}}},
        {"owned", "owner", {{"available", true}}},
        {"free-name", "someone-else", {{"available", true}}},
        {"no", "owner", {{"available", false}, {"reason", "invalid"}}},
        {"a--b", "owner", {{"available", false}, {"reason", "invalid"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::parse(send("GET", "/api/deploy/check?slug=" + c.slug + "&clientId=" + c.clientId).body),
                  c.answer)
            << c.slug << " for " << c.clientId;

    // This client has paid the publishing fee and has a site, yet its hosting status is still
    // "none": the two are separate, and a test that needs hosting must script the answer, as
    // below.
    EXPECT_EQ(json::parse(send("GET", "/api/billing/hosting-status?clientId=owner").body),
              (json{{"status", "none"}, {"gift", false}, {"freeUntil", nullptr}, {"suspended", false}}));
    standIn.answer("GET", "/api/billing/hosting-status", fakes::StandInOutcome::json(200, {{"status", "active"}}));
    EXPECT_EQ(json::parse(send("GET", "/api/billing/hosting-status?clientId=owner").body)["status"], "active");
}

TEST_F(StandInHostingTest, KeepsFunctionsSecretsAndPaymentSettingsPerProduct) {
    const json functions = json::array({{{"slug", "chat"}, {"code", "Deno.serve(() => new Response())"}, {"verifyJwt", false}}});
    const auto deployed = post("/api/backend/deploy-functions", {{"clientId", "fx"}, {"functions", functions}});
    EXPECT_EQ(json::parse(deployed.body), (json{{"failed", json::array()}}));
    EXPECT_EQ(standIn.functions("fx"), functions);
    // An entry with nothing but a slug is refused as a whole request, unlike a deployed list,
    // which answers 200 with a "failed" array.
    EXPECT_EQ(post("/api/backend/deploy-functions", {{"clientId", "fx"}, {"functions", {{{"slug", "x"}}}}}).status, 400);

    EXPECT_EQ(post("/api/backend/function-secrets",
                   {{"clientId", "fx"}, {"secretName", "OPENAI_API_KEY"}, {"secretValue", "sk-1"}}).status, 200);
    // The same name sent again replaces the value: the map read back has one entry, holding
    // "sk-2". Another client sees none of it.
    post("/api/backend/function-secrets", {{"clientId", "fx"}, {"secretName", "OPENAI_API_KEY"}, {"secretValue", "sk-2"}});
    EXPECT_EQ(standIn.secrets("fx"), (std::map<std::string, std::string>{{"OPENAI_API_KEY", "sk-2"}}));
    EXPECT_TRUE(standIn.secrets("other").empty());

    const json settings = {{"stripeSecret", "sk_test_1"}, {"stripeWebhookSecret", "whsec_1"},
                           {"amountCents", 999},        {"currency", "try"},
                           {"interval", "year"}};
    // Starts from valid settings, adds the client and then overrides one member, so each refusal
    // below can be traced to that member alone. Because the override comes last, `with("clientId",
    // "fx")` changes nothing and gives the valid body.
    const auto with = [&](const char* name, json value) {
        json body = settings;
        body["clientId"] = "fx";
        body[name] = std::move(value);
        return body;
    };
    // The amount must be a whole number and not text. The currency and interval must be among the
    // supported ones, and the secret may not be empty.
    for (const auto& bad : {with("amountCents", 9.5), with("amountCents", "999"), with("currency", "gbp"),
                            with("interval", "week"), with("stripeSecret", "")})
        EXPECT_EQ(post("/api/backend/payments-config", bad).status, 400) << bad.dump();
    // Has to run before the valid request: it shows that the refused bodies stored nothing, not
    // even their valid members.
    EXPECT_TRUE(standIn.payments("fx").is_null());
    EXPECT_EQ(post("/api/backend/payments-config", with("clientId", "fx")).status, 200);
    // What is stored equals the settings without the client id, which serves only as the key.
    EXPECT_EQ(standIn.payments("fx"), settings);
}

// Each refusal differs from an accepted request in one point: no publish yet, an unknown target,
// or a port given with the live target.
TEST_F(StandInHostingTest, AdminLinksNeedAPublishForTheLiveTargetAndOpenASignedInPage) {
    const auto live = post("/api/backend/admin-link", {{"clientId", "adm"}, {"target", "live"}});
    EXPECT_EQ(live.status, 409);
    EXPECT_EQ(json::parse(live.body)["code"], "not_deployed");
    EXPECT_EQ(post("/api/backend/admin-link", {{"clientId", "adm"}, {"target", "staging"}}).status, 400);
    // A port goes only with the preview target. The 400 also comes before the check for a publish,
    // since this client would otherwise get 409.
    EXPECT_EQ(post("/api/backend/admin-link", {{"clientId", "adm"}, {"target", "live"}, {"port", 5173}}).status, 400);

    const auto preview = post("/api/backend/admin-link", {{"clientId", "adm"}, {"target", "preview"}, {"port", 5173}});
    ASSERT_EQ(preview.status, 200) << preview.body;
    const std::string link = json::parse(preview.body)["link"];
    EXPECT_EQ(link, standIn.baseUrl() + "/admin-login?clientId=adm&target=preview");
    // Opened without the account token, as a browser would open it: the link by itself must be
    // enough to reach the signed-in page.
    const auto page = http.send({"GET", link, {}, "", 10s});
    ASSERT_TRUE(std::holds_alternative<app::HttpResponse>(page));
    EXPECT_NE(std::get<app::HttpResponse>(page).body.find("Signed in"), std::string::npos);

    // After the fee and a publish, the request refused with 409 at the start is accepted.
    payFee("adm");
    ASSERT_EQ(publish(uploadBody("adm", "adm-site", sampleSite())).status, 200);
    EXPECT_EQ(post("/api/backend/admin-link", {{"clientId", "adm"}, {"target", "live"}}).status, 200);
}

}  // namespace
}  // namespace lumra::test
