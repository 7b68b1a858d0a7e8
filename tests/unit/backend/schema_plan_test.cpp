#include "app/backend/schema_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "backend_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using fakes::StandInOutcome;

// The three answers a table probe can get here: the table exists, it is missing, or the backend
// can't say.
const RestBackend::Answer kExists{200, "[]"};
const RestBackend::Answer kMissing{404, R"({"code":"PGRST205"})"};
const RestBackend::Answer kDown{503, "{}"};

class SchemaPlanTest : public SignedInFixture {
protected:
    void pointLocalAt(const std::string& url) {
        writeText(home.path() / ".env.local", "VITE_SUPABASE_URL=" + url + "\nVITE_SUPABASE_ANON_KEY=local-key\n");
    }

    app::SchemaPlan plan(const Clock& on) { return app::publishSchemaPlan(context(on), home.path().string(), "p-1"); }
    app::SchemaPlan plan() { return plan(clock); }

    TempHome home;
    RestBackend::Answer localAnswer = kExists;
    // The handler reads localAnswer at each request, so assigning that field changes what the
    // running backend says. Keep it declared before this one, so it is set before the backend
    // starts.
    RestBackend local{[this](const std::string&) { return localAnswer; }};
};

TEST_F(SchemaPlanTest, FollowsTheManagedBackendOnlyWhenItIsSafe) {
    const app::BackendConnection managed{"https://managed.example", "managed-key"};
    struct Case {
        const char* name;
        bool drift;
        std::vector<std::string> managedTables;
        RestBackend::Answer localAnswer;
        app::SchemaPlan expected;
        std::size_t probes;
    };
    // An expected plan holds whether to migrate and which connection to move to. Two tables probed
    // over eight rounds give 2 * 8, and one round that finds them gives 2. The log table is probed
    // even when the managed side doesn't list it, as the third case shows. With the same backend
    // on both sides nothing is probed, and only a completely empty table list asks for a
    // migration.
    const std::vector<Case> cases{
        // Only an answer that the tables exist ends the probing early.
        {"bare local backend moves to the managed one", true, {"app_error_logs", "todos"}, kMissing,
         {false, managed}, 2 * 8},
        {"local backend with a schema stays", true, {"app_error_logs", "todos"}, kExists, {}, 2},
        {"unreachable local backend stays", true, {"todos"}, kDown, {}, 2 * 8},
        {"managed backend without product tables", true, {"app_error_logs"}, kMissing, {}, 0},
        {"same backend, empty: migrate it", false, {}, kExists, {true, std::nullopt}, 0},
        {"same backend with tables", false, {"todos"}, kMissing, {}, 0},
        {"same backend with only the log table", false, {"app_error_logs"}, kMissing, {}, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        SkippingClock fresh;
        localAnswer = each.localAnswer;
        // The local backend keeps its probes across cases, so each case counts from here.
        const auto before = local.probes().size();
        // Without drift, the local address is the managed one written another way.
        pointLocalAt(each.drift ? local.url() : "  HTTPS://Managed.example//");
        standIn.answer("GET", kSchemaStatusPath,
                       StandInOutcome::json(200, {{"managedUrl", managed.url},
                                                  {"anonKey", managed.anonKey},
                                                  {"tables", each.managedTables}}));

        EXPECT_EQ(plan(fresh), each.expected);
        EXPECT_EQ(local.probes().size() - before, each.probes);
    }
    // The local backend is asked with its own key about the log table and
    // the product's tables.
    const auto probes = local.probes();
    ASSERT_GE(probes.size(), 2u);
    EXPECT_EQ(probes[0].apikey, "local-key");
    // Sorted because the two probes of a round may arrive in either order.
    std::vector<std::string> firstRound{probes[0].table, probes[1].table};
    std::sort(firstRound.begin(), firstRound.end());
    EXPECT_EQ(firstRound, (std::vector<std::string>{"app_error_logs", "todos"}));
}

TEST_F(SchemaPlanTest, ChangesNothingWithoutBothSidesOfTheComparison) {
    // This answer describes the same address with no tables, which would call for a migration if
    // the local connection were complete. The file has no key, so the plan stays empty and the
    // service isn't even asked.
    standIn.answer("GET", kSchemaStatusPath, StandInOutcome::json(200, {{"managedUrl", "https://m.example"},
                                                                     {"anonKey", "k"},
                                                                     {"tables", nlohmann::json::array()}}));
    writeText(home.path() / ".env.local", "VITE_SUPABASE_URL=https://m.example\n");
    EXPECT_EQ(plan(), app::SchemaPlan{});
    EXPECT_TRUE(requestsTo(kSchemaStatusPath).empty()) << "asked the service without a local connection";

    pointLocalAt("https://m.example");
    standIn.answer("GET", kSchemaStatusPath, StandInOutcome::json(404, {{"error", "no_backend"}}));
    EXPECT_EQ(plan(), app::SchemaPlan{});

    // An empty managed address counts as no managed backend, although the answer lists a product
    // table.
    standIn.answer("GET", kSchemaStatusPath,
                   StandInOutcome::json(200, {{"managedUrl", ""}, {"anonKey", "k"}, {"tables", {"todos"}}}));
    EXPECT_EQ(plan(), app::SchemaPlan{});
}

}  // namespace
}  // namespace lumra::test
