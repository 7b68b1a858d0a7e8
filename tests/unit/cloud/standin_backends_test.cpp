// The stand-in's products' backends over HTTP, each a real PostgreSQL
// database: provisioning, migrations, the schema status and the direct table
// probe, the error metrics, the phone notes and the scripted answers that
// come before the real handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/cloud/http_client.h"
#include "app/cloud/url_encoding.h"
#include "cloud_standin.h"
#include "common/iso_instant.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using fakes::StandInOutcome;
using nlohmann::json;

constexpr const char* kToken = "account-token";

class StandInBackendsTest : public ::testing::Test {
protected:
    // One stand-in, and so one database cluster, for the cases of a run;
    // every case uses product ids of its own.
    static void SetUpTestSuite() {
        standIn_ = new fakes::CloudStandIn();
        startError_ = standIn_->start().ok() ? "" : "the stand-in did not start";
    }
    static void TearDownTestSuite() {
        delete standIn_;
        standIn_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(startError_.empty()) << startError_; }

    static app::HttpResponse send(const std::string& method, const std::string& url, const std::string& body = "",
                                  app::HttpHeaders headers = {{"x-api-key", kToken}}) {
        if (!body.empty()) headers.emplace_back("content-type", "application/json");
        // The first provisioning starts the cluster.
        const auto result = http_.send({method, url, headers, body, 120s});
        const auto* response = std::get_if<app::HttpResponse>(&result);
        EXPECT_NE(response, nullptr) << method << " " << url;
        return response ? *response : app::HttpResponse{};
    }
    static app::HttpResponse api(const std::string& method, const std::string& path, const std::string& body = "") {
        return send(method, standIn_->baseUrl() + path, body);
    }
    static std::string withClient(const std::string& path, const std::string& clientId) {
        return path + "?clientId=" + app::encodeUriComponent(clientId);
    }

    static json provision(const std::string& clientId) {
        const auto answer = api("POST", "/api/backend/provision",
                                json{{"clientId", clientId}, {"auth", {{"anonymous", false}}}, {"productName", ""}}.dump());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body, nullptr, false);
    }
    static app::HttpResponse migrate(const std::string& clientId, const std::string& sql) {
        return api("POST", "/api/backend/migrate", json{{"clientId", clientId}, {"sql", sql}}.dump());
    }
    static json schemaStatus(const std::string& clientId) {
        const auto answer = api("GET", withClient("/api/backend/schema-status", clientId));
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body, nullptr, false);
    }
    // The direct probe of a table on the backend's own address.
    static app::HttpResponse probe(const json& backend, const std::string& table, const std::string& key) {
        return send("GET", backend["url"].get<std::string>() + "/rest/v1/" + app::encodeUriComponent(table) + "?limit=0",
                    "", {{"apikey", key}, {"authorization", "Bearer " + key}});
    }

    static inline fakes::CloudStandIn* standIn_ = nullptr;
    static inline std::string startError_;
    static inline app::HttpClient http_;
};

TEST_F(StandInBackendsTest, ProvisioningCreatesOnceAndAgainAfterTheBackendWasDropped) {
    const json first = provision("product-a");
    EXPECT_EQ(first["status"], "active");
    EXPECT_EQ(first["created"], true);
    EXPECT_TRUE(first["url"].get<std::string>().starts_with(standIn_->baseUrl() + "/"));
    EXPECT_FALSE(first["anonKey"].get<std::string>().empty());

    const json again = provision("product-a");
    EXPECT_EQ(again["created"], false);
    EXPECT_EQ(again["url"], first["url"]);
    EXPECT_EQ(again["anonKey"], first["anonKey"]);
    EXPECT_NE(provision("product-b")["anonKey"], first["anonKey"]);

    ASSERT_TRUE(standIn_->dropBackend("product-a").ok());
    EXPECT_EQ(migrate("product-a", "select 1").status, 404);
    const auto gone = probe(first, "anything", first["anonKey"]);
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body.find("PGRST"), std::string::npos) << gone.body;

    const json recreated = provision("product-a");
    EXPECT_EQ(recreated["created"], true);
    EXPECT_NE(recreated["url"], first["url"]);
    EXPECT_EQ(schemaStatus("product-a")["tables"], json::array());
}

TEST_F(StandInBackendsTest, MigrationsRunForRealAndAFailingOneLeavesNothingBehind) {
    const json backend = provision("product-m");
    const auto applied = migrate("product-m", R"sql(
create table public.notes (id uuid primary key default gen_random_uuid(), body text not null);
alter table public.notes enable row level security;
create policy "read" on public.notes for select to anon using (true);
)sql");
    EXPECT_EQ(applied.status, 200) << applied.body;

    const json status = schemaStatus("product-m");
    EXPECT_EQ(status["tables"], json::array({"notes"}));
    EXPECT_EQ(status["managedUrl"], backend["url"]);
    EXPECT_EQ(status["anonKey"], backend["anonKey"]);
    const auto security =
        standIn_->query("product-m", "select relrowsecurity from pg_class where relname = 'notes'");
    ASSERT_TRUE(security.ok()) << security.error();
    EXPECT_EQ(security.value(), json::parse(R"([{"relrowsecurity": true}])"));

    const auto present = probe(backend, "notes", backend["anonKey"]);
    EXPECT_EQ(present.status, 200);
    EXPECT_EQ(present.body, "[]");
    const auto missing = probe(backend, "orders", backend["anonKey"]);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(json::parse(missing.body), (json{{"code", "PGRST205"},
                                               {"message", "Could not find the table 'public.orders' in the schema cache"}}));
    EXPECT_EQ(probe(backend, "notes", "another-key").status, 401);

    const auto broken = migrate("product-m", "create table public.orders (id int);\ncreate table public.lines (id nosuchtype);");
    EXPECT_EQ(broken.status, 400);
    EXPECT_EQ(json::parse(broken.body)["error"], "type \"nosuchtype\" does not exist") << broken.body;
    EXPECT_EQ(schemaStatus("product-m")["tables"], json::array({"notes"}));
}

TEST_F(StandInBackendsTest, RefusesRequestsWithoutTokenOrWellFormedBodyAndUnknownProducts) {
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        bool signedIn;
        int status;
        std::string error;
    };
    const std::string unknown = withClient("", "no-such-product");
    const std::vector<Case> cases{
        {"POST", "/api/backend/provision", R"({"clientId":"x","auth":{"anonymous":false}})", false, 401, "unauthorized"},
        {"POST", "/api/backend/migrate", R"({"clientId":"x","sql":"select 1"})", false, 401, "unauthorized"},
        {"GET", "/api/messages" + unknown, "", false, 401, "unauthorized"},
        {"POST", "/api/backend/provision", R"({"clientId":"x"})", true, 400, "clientId and auth.anonymous required"},
        {"POST", "/api/backend/provision", R"({"clientId":"","auth":{"anonymous":true}})", true, 400,
         "clientId and auth.anonymous required"},
        {"POST", "/api/backend/provision", "not json", true, 400, "clientId and auth.anonymous required"},
        {"POST", "/api/backend/migrate", R"({"clientId":"x","sql":7})", true, 400, "clientId and sql required"},
        {"POST", "/api/backend/migrate", R"({"clientId":"no-such-product","sql":"select 1"})", true, 404,
         "backend_not_found"},
        {"POST", "/api/backend/heartbeat", R"({"clientId":"no-such-product"})", true, 404, "backend_not_found"},
        {"GET", "/api/backend/schema-status" + unknown, "", true, 404, "backend_not_found"},
        {"GET", "/api/backend/metrics" + unknown, "", true, 404, "backend_not_found"},
        {"GET", "/api/backend/metrics", "", true, 400, "clientId required"},
        {"GET", "/api/backend/checkup" + unknown, "", false, 401, "unauthorized"},
        {"POST", "/api/backend/checkup", R"({"clientId":"x"})", false, 401, "unauthorized"},
        {"GET", "/api/backend/checkup", "", true, 400, "clientId required"},
        {"POST", "/api/backend/checkup", R"({"client":"x"})", true, 400, "clientId required"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.method) + " " + each.path + " " + each.body);
        const auto answer = send(each.method, standIn_->baseUrl() + each.path, each.body,
                                 each.signedIn ? app::HttpHeaders{{"x-api-key", kToken}} : app::HttpHeaders{});
        EXPECT_EQ(answer.status, each.status);
        EXPECT_EQ(json::parse(answer.body, nullptr, false).value("error", ""), each.error) << answer.body;
    }
    provision("product-h");
    EXPECT_EQ(api("POST", "/api/backend/heartbeat", R"({"clientId":"product-h"})").status, 200);
}

TEST_F(StandInBackendsTest, MetricsCountTheBackendsUsersRecordsAndRecentErrors) {
    provision("product-e");
    const auto metrics = [] { return json::parse(api("GET", withClient("/api/backend/metrics", "product-e")).body); };
    EXPECT_EQ(metrics(), (json{{"users", 0}, {"newUsers7d", 0}, {"tables", json::array()}, {"errors", json::array()}}));

    ASSERT_EQ(migrate("product-e", R"sql(
create table public.app_error_logs (id bigserial primary key, flow text, message text, created_at timestamptz default now());
create table public."Odd ""name""" (id int);
insert into public."Odd ""name""" values (1), (2);
insert into auth.users (email, created_at) values ('new@x.test', now()), ('old@x.test', now() - interval '30 days');
insert into public.app_error_logs (flow, message, created_at) values
  ('checkout', 'card declined', now() - interval '1 hour'), ('login', 'timeout', now() - interval '2 hours'),
  ('checkout', 'card declined', now() - interval '3 hours'), ('login', 'timeout', now() - interval '2 hours'),
  ('checkout', 'card declined', now() - interval '8 days'), ('checkout', 'card declined', now() - interval '1 day'),
  (null, 'no stock', now() - interval '10 days');
)sql").status, 200);
    const auto answer = metrics();
    EXPECT_EQ(answer["users"], 2);
    EXPECT_EQ(answer["newUsers7d"], 1);
    EXPECT_FALSE(answer.contains("revenue"));
    EXPECT_EQ(answer["tables"],
              json::parse(R"([{"name": "Odd \"name\"", "count": 2}, {"name": "app_error_logs", "count": 7}])"));
    ASSERT_EQ(answer["errors"].size(), 2u) << answer["errors"];
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    struct Expected {
        const char* flow;
        int count;
        double hoursAgo;  // of the latest row
    };
    const Expected expected[] = {{"checkout", 3, 1}, {"login", 2, 2}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& group = answer["errors"][i];
        EXPECT_EQ(group["flow"], expected[i].flow) << group;
        EXPECT_EQ(group["count"], expected[i].count) << group;
        const auto lastAt = parseIsoInstant(group.value("lastAt", ""));
        ASSERT_TRUE(lastAt) << group;
        EXPECT_NEAR(static_cast<double>(nowMs - *lastAt), expected[i].hoursAgo * 3'600'000, 60'000) << group;
    }

    const json revenue{{"currency", "try"}, {"mrr", 1250.5}, {"activeSubscribers", 7}, {"churnRate", 0.04}};
    ASSERT_TRUE(standIn_->reportRevenue("product-e", revenue).ok());
    EXPECT_EQ(metrics()["revenue"], revenue);
    EXPECT_FALSE(standIn_->reportRevenue("no-such-product", revenue).ok());
}

TEST_F(StandInBackendsTest, ErrorsOfALogWithoutDatesAreAllCountedWithoutALastTime) {
    provision("product-u");
    ASSERT_EQ(migrate("product-u", "create table public.app_error_logs (flow text, message text);"
                                   "insert into public.app_error_logs values ('save', 'boom'), ('save', 'boom');").status,
              200);
    EXPECT_EQ(json::parse(api("GET", withClient("/api/backend/metrics", "product-u")).body)["errors"],
              json::parse(R"([{"flow": "save", "message": "boom", "count": 2}])"));
}

// The export hands over every public table's rows as a file, once a minute.
TEST_F(StandInBackendsTest, ExportAnswersTheTablesAsAFileAndRefusesARepeat) {
    provision("export-1");
    ASSERT_EQ(migrate("export-1", "create table public.signups (id int, email text);"
                                  "insert into public.signups values (1, 'a@example.com'), (2, 'b@example.com');"
                                  "create table public.orders (id int)").status,
              200);
    const std::string body = json{{"clientId", "export-1"}}.dump();

    const auto file = api("POST", "/api/backend/export", body);
    ASSERT_EQ(file.status, 200) << file.body;
    EXPECT_NE(app::headerValue(file.headers, "content-type").value_or("").find("octet-stream"), std::string::npos);
    const auto data = json::parse(file.body, nullptr, false);
    EXPECT_EQ(data["tables"]["signups"], json::parse(R"([{"id": 1, "email": "a@example.com"},
                                                         {"id": 2, "email": "b@example.com"}])"));
    EXPECT_EQ(data["tables"]["orders"], json::array());

    EXPECT_EQ(api("POST", "/api/backend/export", body).status, 429);
    const auto none = api("POST", "/api/backend/export", json{{"clientId", "export-unknown"}}.dump());
    EXPECT_EQ(none.status, 200);
    EXPECT_EQ(json::parse(none.body)["reason"], "no-backend");
    EXPECT_EQ(send("POST", standIn_->baseUrl() + "/api/backend/export", body, {}).status, 401);
    EXPECT_EQ(api("POST", "/api/backend/export", "{}").status, 400);
}

TEST_F(StandInBackendsTest, PhoneNotesAreListedPerProductUntilHandled) {
    const std::string first = standIn_->queueNote("product-n", "command", "make the title blue");
    const std::string second = standIn_->queueNote("product-n", "note", "call Ayşe");
    standIn_->queueNote("product-other", "command", "not for this product");
    EXPECT_NE(first, second);

    const auto listed = api("GET", withClient("/api/messages", "product-n"));
    EXPECT_EQ(json::parse(listed.body), (json{{"messages",
                                               {{{"id", first}, {"kind", "command"}, {"text", "make the title blue"}},
                                                {{"id", second}, {"kind", "note"}, {"text", "call Ayşe"}}}}}));

    EXPECT_EQ(api("PATCH", "/api/messages?id=" + app::encodeUriComponent(first)).status, 200);
    EXPECT_EQ(api("PATCH", "/api/messages?id=no-such-note").status, 404);
    const auto remaining = json::parse(api("GET", withClient("/api/messages", "product-n")).body);
    ASSERT_EQ(remaining["messages"].size(), 1u);
    EXPECT_EQ(remaining["messages"][0]["id"], second);

    EXPECT_EQ(api("POST", "/api/messages", R"({"clientId":"product-n","text":"sys:command"})").status, 200);
    EXPECT_EQ(api("POST", "/api/messages", R"({"clientId":"product-n"})").status, 400);
    const auto replies = standIn_->requests();
    EXPECT_TRUE(std::ranges::any_of(replies, [](const fakes::RecordedRequest& request) {
        return request.method == "POST" && request.path == "/api/messages" && request.body.find("sys:command") != std::string::npos;
    }));
}

TEST_F(StandInBackendsTest, AnswersChosenFirstComeOnceEachBeforeTheRealProvisioning) {
    standIn_->answerFirst("POST", "/api/backend/provision",
                          {StandInOutcome::json(202, {{"status", "creating"}}), StandInOutcome::json(202, json::object())});
    const std::string body = json{{"clientId", "product-f"}, {"auth", {{"anonymous", true}}}, {"productName", "shop"}}.dump();
    EXPECT_EQ(api("POST", "/api/backend/provision", body).status, 202);
    EXPECT_EQ(api("POST", "/api/backend/provision", body).status, 202);
    const auto real = api("POST", "/api/backend/provision", body);
    EXPECT_EQ(real.status, 200);
    EXPECT_EQ(json::parse(real.body)["created"], true);
    EXPECT_EQ(json::parse(api("POST", "/api/backend/provision", body).body)["created"], false);
}

// A product id is only ever a key: quotes and statements in it reach no SQL.
TEST_F(StandInBackendsTest, AHostileProductIdIsHarmless) {
    const std::vector<std::string> hostile{R"(x'; DROP DATABASE postgres; --)", R"(a"; DROP TABLE auth.users; --)",
                                           "../../backends/..", "é ü\n\t"};
    provision("bystander");
    ASSERT_EQ(migrate("bystander", "create table public.kept (id int)").status, 200);
    for (const auto& clientId : hostile) {
        SCOPED_TRACE(clientId);
        EXPECT_EQ(provision(clientId)["created"], true);
        EXPECT_EQ(migrate(clientId, "create table public.mine (id int)").status, 200);
        EXPECT_EQ(schemaStatus(clientId)["tables"], json::array({"mine"}));
        EXPECT_EQ(provision(clientId)["created"], false);
    }
    EXPECT_EQ(schemaStatus("bystander")["tables"], json::array({"kept"}));
    const auto users = standIn_->query("bystander", "select count(*) as n from auth.users");
    ASSERT_TRUE(users.ok()) << users.error();
    EXPECT_EQ(users.value(), json::parse(R"([{"n": 0}])"));
}

TEST_F(StandInBackendsTest, TheModelApiRelayNeedsTheAccountToken) {
    const auto refused = send("POST", standIn_->baseUrl() + "/api/v1/messages?beta=true", R"({"stream":true})", {});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(json::parse(refused.body)["error"]["type"], "authentication_error");
}

}  // namespace
}  // namespace lumra::test
