#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/captured_diagnostics.h"
#include "app/cloud/auth_mode.h"
#include "app/foundation/sqlite.h"
#include "app/session/session_hydration.h"
#include "cloud_fixture.h"
#include "support/run_now.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::AuthMode;
using app::Json;
using fakes::StandInOutcome;

using CredentialRead = Result<std::optional<std::string>>;

const std::string kToken = "tok-secret-7f3a";
const std::string kKey = "sk-ant-secret-91c2";

CredentialRead stored(const std::string& value) { return std::optional(value); }
CredentialRead nothing() { return std::optional<std::string>(); }
CredentialRead broken(const std::string& why) { return fail(why); }

// Every record of the database, read straight from its table.
std::vector<std::pair<std::string, std::string>> kvRows(const std::filesystem::path& file) {
    auto connection = app::SqliteConnection::open(file);
    EXPECT_TRUE(connection.ok());
    auto statement = connection.value().prepare("SELECT key, value FROM kv ORDER BY key");
    EXPECT_TRUE(statement.ok());
    std::vector<std::pair<std::string, std::string>> rows;
    auto& rowsOf = statement.value();
    while (rowsOf.step().value()) rows.emplace_back(rowsOf.columnText(0), rowsOf.columnText(1));
    return rows;
}

app::SessionCredentials credentials(CredentialRead token, CredentialRead key) {
    return {[token] { return token; }, [key] { return key; }};
}

class SessionHydration : public CloudFixture {
protected:
    TempHome home;
    std::filesystem::path file = home.path() / "state.db";
    CapturedDiagnostics diagnostics;
};

TEST_F(SessionHydration, TheModeFollowsTheStoredCredentialsAndTheyNeverReachTheDatabase) {
    struct Case {
        const char* name;
        CredentialRead token;
        CredentialRead key;
        AuthMode mode;
        bool hasToken;
        bool hasKey;
    };
    const std::vector<Case> cases{
        {"key and token: the key wins", stored(kToken), stored(kKey), AuthMode::Byok, true, true},
        {"token only", stored(kToken), nothing(), AuthMode::Lumra, true, false},
        {"neither", nothing(), nothing(), AuthMode::Local, false, false},
        {"an empty token is none", stored(""), nothing(), AuthMode::Local, false, false},
        {"token read fails", broken("keyring locked"), stored(kKey), AuthMode::Byok, false, true},
        {"key read fails", stored(kToken), broken("permission denied"), AuthMode::Lumra, true, false},
        {"both reads fail", broken("no keyring"), broken("no keyring"), AuthMode::Local, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file);
        app::KeyValueStore db(file);
        app::SessionStore session(db);
        const auto service = cloud();

        app::hydrateSession(session, credentials(c.token, c.key), service, http, runNow);

        const auto state = session.get();
        EXPECT_EQ(state.mode, c.mode);
        EXPECT_EQ(state.lumraToken, c.hasToken ? std::optional(kToken) : std::nullopt);
        EXPECT_EQ(state.anthropicKey, c.hasKey ? std::optional(kKey) : std::nullopt);
        EXPECT_TRUE(state.authHydrated);
        EXPECT_TRUE(state.managedAi);  // the stand-in offers managed AI
        EXPECT_FALSE(state.ecosystem);

        const auto rows = kvRows(file);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].first, "lumra.auth");
        EXPECT_EQ(Json::parse(rows[0].second),
                  (Json{{"state", {{"mode", app::authModeName(c.mode)}, {"managedAi", true}}}, {"version", 1}}));
        const auto snapshot = session.snapshot().dump();
        for (const auto& secret : {kToken, kKey}) {
            EXPECT_EQ(rows[0].second.find(secret), std::string::npos);
            EXPECT_EQ(snapshot.find(secret), std::string::npos);
        }
    }
}

TEST_F(SessionHydration, TheStoredModeShowsEarlyAndIsReplacedWhileAFailedConfigKeepsManagedAi) {
    app::KeyValueStore db(file);
    ASSERT_TRUE(db.set("lumra.auth", R"({"state":{"mode":"lumra","managedAi":true},"version":1})"));
    app::SessionStore session(db);
    EXPECT_EQ(session.get().mode, AuthMode::Lumra);
    EXPECT_TRUE(session.get().managedAi);
    EXPECT_FALSE(session.get().authHydrated);

    standIn.answer("GET", "/api/config", StandInOutcome::json(503, {{"error", "maintenance"}}));
    const auto service = cloud();
    app::hydrateSession(session, credentials(nothing(), nothing()), service,
                        http, runNow);

    EXPECT_EQ(session.get().mode, AuthMode::Local);
    EXPECT_TRUE(session.get().managedAi);
    EXPECT_EQ(standIn.requests().size(), 1u);
    EXPECT_TRUE(diagnostics.lines().empty());
}

TEST_F(SessionHydration, TheCredentialsAreSetInOneChangeAndTheConfigIsFetchedWithoutWaiting) {
    app::KeyValueStore db(file);
    app::SessionStore session(db);
    std::vector<app::SessionState> seen;
    auto subscription = session.subscribe([&seen](const app::SessionState& state) { seen.push_back(state); });
    std::vector<std::function<void()>> started;
    standIn.answer("GET", "/api/config", StandInOutcome::json(200, {{"managedAi", false}, {"ecosystem", true}}));
    const auto service = cloud();

    app::hydrateSession(session, credentials(stored(kToken), nothing()), service, http,
                        [&started](std::function<void()> work) { started.push_back(std::move(work)); });

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].authHydrated);
    EXPECT_EQ(seen[0].mode, AuthMode::Lumra);
    EXPECT_EQ(seen[0].lumraToken, kToken);
    EXPECT_TRUE(standIn.requests().empty());
    ASSERT_EQ(started.size(), 1u);

    started[0]();
    EXPECT_FALSE(session.get().managedAi);
    EXPECT_TRUE(session.get().ecosystem);
    EXPECT_FALSE(app::isAuthReady(app::sessionData(session.get())));
}

}  // namespace
}  // namespace lumra::test
