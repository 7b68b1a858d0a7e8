#include "app/backend/schema_requests.h"

#include <gtest/gtest.h>

#include "backend_fixture.h"

namespace lumra::test {
namespace {

using namespace std::chrono_literals;
using fakes::StandInOutcome;


class SchemaRequestsTest : public SignedInFixture {};

TEST_F(SchemaRequestsTest, AppliesMigrationsInOneRequestAndNamesRefusals) {
    struct Case {
        StandInOutcome answer;
        std::optional<std::string> error;
    };
    // A 404 becomes the fixed backend-missing text. Other refusals carry the service's own words
    // with the status added, or a fixed text when the body isn't JSON.
    const std::vector<Case> cases{
        {StandInOutcome::json(200, {{"ok", true}}), std::nullopt},
        {StandInOutcome::json(404, {{"error", "not_found"}}), std::string(app::kBackendMissing)},
        {StandInOutcome::json(400, {{"error", "syntax error at or near \"TABEL\""}}),
         "syntax error at or near \"TABEL\" (400)"},
        {StandInOutcome::text(502, "Bad Gateway"), "Şema uygulanamadı (502)"},
    };
    for (const auto& each : cases) {
        standIn.answer("POST", kMigratePath, each.answer);
        const auto status = app::applyMigrationSql(context(), "p-1", "create table t (id int);");
        if (each.error) {
            ASSERT_FALSE(status.ok()) << each.answer.status;
            EXPECT_EQ(status.error(), *each.error);
        } else {
            EXPECT_TRUE(status.ok()) << status.error();
        }
    }
    const auto sent = requestsTo(kMigratePath);
    // As many requests as cases, so not even the 502 was sent again.
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(nlohmann::json::parse(sent[0].body),
              (nlohmann::json{{"clientId", "p-1"}, {"sql", "create table t (id int);"}}));
    EXPECT_EQ(sent[0].header("x-api-key"), "tok-1");

    const app::BackendContext signedOut{*service, http, clock, std::nullopt};
    EXPECT_EQ(app::applyMigrationSql(signedOut, "p-1", "select 1;").error(), "Lumra token yok");
    // The signed-out call added no request.
    EXPECT_EQ(requestsTo(kMigratePath).size(), cases.size());
}

TEST_F(SchemaRequestsTest, ReadsTheSchemaStatusWithinThreeAttempts) {
    // Entries that aren't strings, here 7 and null, are dropped, and the others keep their order.
    const auto good = StandInOutcome::json(200, {{"managedUrl", "https://m.example"},
                                                 {"anonKey", "k"},
                                                 {"tables", {"todos", 7, nullptr, "app_error_logs"}}});
    struct Case {
        const char* name;
        std::vector<StandInOutcome> answers;
        bool found;
        std::size_t requests;
    };
    // A 500 or 503 is tried again, while 401, 404 and 409 are final, and so is a 200 with a
    // malformed body. The refusal cases put a good answer second, so a wrongful retry would show
    // up as a found status and not only in the count.
    const std::vector<Case> cases{
        {"answers on the third attempt",
         {StandInOutcome::text(500, "x"), StandInOutcome::json(503, {}), good}, true, 3},
        {"no backend", {StandInOutcome::json(404, {{"error", "no_backend"}}), good}, false, 1},
        {"token refused", {StandInOutcome::json(401, {}), good}, false, 1},
        {"conflict", {StandInOutcome::json(409, {}), good}, false, 1},
        {"never answers well", {StandInOutcome::text(500, "x")}, false, 3},
        {"tables missing", {StandInOutcome::json(200, {{"managedUrl", "u"}, {"anonKey", "k"}})}, false, 1},
        {"address not a text",
         {StandInOutcome::json(200, {{"managedUrl", 1}, {"anonKey", "k"}, {"tables", nlohmann::json::array()}})}, false,
         1},
        {"not JSON", {StandInOutcome::text(200, "<html>")}, false, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        SkippingClock fresh;
        const auto before = requestsTo(kSchemaStatusPath).size();
        standIn.answer("GET", kSchemaStatusPath, each.answers);

        // The space in the id checks that it is encoded into the query and comes back intact.
        const auto status = app::readSchemaStatus(context(fresh), "p 1");

        EXPECT_EQ(status.has_value(), each.found);
        EXPECT_EQ(requestsTo(kSchemaStatusPath).size() - before, each.requests);
        // One pause lies between two attempts, so a single request must leave none. Each case
        // expects at least one request, which keeps the unsigned subtraction from wrapping.
        EXPECT_EQ(fresh.pauses(), std::vector<std::chrono::steady_clock::duration>(each.requests - 1, 1500ms));
        if (status) {
            EXPECT_EQ(status->managedUrl, "https://m.example");
            EXPECT_EQ(status->tables, (std::vector<std::string>{"todos", "app_error_logs"}));
        }
    }
    EXPECT_EQ(requestsTo(kSchemaStatusPath).front().queryValue("clientId"), "p 1");
}

}  // namespace
}  // namespace lumra::test
