#include <gtest/gtest.h>

#include <map>

#include "app/account/account_actions.h"
#include "app/account/auth_link.h"
#include "app/cloud/auth_mode.h"
#include "cloud_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::AccountProblem;
using app::AuthMode;
using fakes::StandInOutcome;

void runNow(std::function<void()> work) { work(); }

// The credential vault and the browser, in memory; each can be made to fail.
struct FakeHost {
    std::map<std::string, std::string> vault;
    bool writesFail = false;
    bool erasesFail = false;
    std::vector<std::string> opened;

    app::AccountHost host() {
        const auto store = [this](const std::string& name) {
            return [this, name](const std::string& value) -> Status {
                if (writesFail) return fail("the keyring is locked");
                vault[name] = value;
                return success();
            };
        };
        const auto erase = [this](const std::string& name) {
            return [this, name]() -> Status {
                if (erasesFail) return fail("the keyring is locked");
                vault.erase(name);
                return success();
            };
        };
        return {store("key"), erase("key"), store("token"), erase("token"), [this](const std::string& url) -> Status {
                    opened.push_back(url);
                    return success();
                }};
    }
};

class AccountActionsTest : public CloudFixture {
protected:
    void SetUp() override {
        CloudFixture::SetUp();
        service = std::make_unique<app::CloudService>(cloud());
        actions = std::make_unique<app::AccountActions>(
            app::AccountContext{account, session, uiFlags, *service, http, fake.host(), runNow});
    }

    void signInState(std::optional<std::string> key, std::optional<std::string> token, bool managedAi) {
        (void)session.update([&](app::SessionState& state) {
            state.anthropicKey = key;
            state.lumraToken = token;
            state.mode = app::deriveMode(key, token);
            state.managedAi = managedAi;
            state.authHydrated = true;
        });
        if (key) fake.vault["key"] = *key;
        if (token) fake.vault["token"] = *token;
    }

    std::vector<fakes::RecordedRequest> requestsTo(const std::string& path) const {
        std::vector<fakes::RecordedRequest> found;
        for (const auto& request : standIn.requests())
            if (request.path == path) found.push_back(request);
        return found;
    }

    // The state the browser was sent with, read back from the page address.
    std::string openedState() const {
        const auto& url = fake.opened.back();
        return url.substr(url.find("desktop=") + 8);
    }

    TempHome home;
    app::KeyValueStore db{home.path() / "state.db"};
    app::SessionStore session{db};
    app::UiFlagsStore uiFlags;
    app::AccountStore account;
    FakeHost fake;
    std::unique_ptr<app::CloudService> service;
    std::unique_ptr<app::AccountActions> actions;
};

TEST_F(AccountActionsTest, TheKeyWinsOverTheTokenAndEachRemovalLeavesTheOther) {
    signInState("sk-ant-own", "tok", true);
    EXPECT_EQ(session.get().mode, AuthMode::Byok);
    ASSERT_TRUE(actions->removeAnthropicKey().ok());
    EXPECT_EQ(session.get().mode, AuthMode::Lumra);
    EXPECT_FALSE(fake.vault.contains("key"));

    signInState("sk-ant-own", "tok", true);
    ASSERT_TRUE(actions->signOut().ok());
    EXPECT_EQ(session.get().mode, AuthMode::Byok);
    EXPECT_EQ(session.get().lumraToken, std::nullopt);
    const auto revokes = requestsTo("/api/account/revoke");
    ASSERT_EQ(revokes.size(), 1u);
    EXPECT_EQ(revokes[0].method, "POST");
    EXPECT_EQ(revokes[0].header("x-api-key"), "tok");
    EXPECT_EQ(revokes[0].body, "");

    ASSERT_TRUE(actions->removeAnthropicKey().ok());
    EXPECT_EQ(session.get().mode, AuthMode::Local);
}

TEST_F(AccountActionsTest, ASignedInAccountWithoutManagedAiNeedsAKeyBeforeItIsReady) {
    signInState(std::nullopt, "tok", false);
    EXPECT_FALSE(app::isAuthReady(app::sessionData(session.get())));
    ASSERT_TRUE(actions->saveAnthropicKey("  sk-ant-abc \n").ok());
    EXPECT_EQ(fake.vault["key"], "sk-ant-abc");
    EXPECT_EQ(session.get().anthropicKey, "sk-ant-abc");
    EXPECT_EQ(session.get().mode, AuthMode::Byok);
    EXPECT_TRUE(app::isAuthReady(app::sessionData(session.get())));

    signInState(std::nullopt, std::nullopt, false);
    EXPECT_EQ(session.get().mode, AuthMode::Local);
    EXPECT_TRUE(app::isAuthReady(app::sessionData(session.get())));
}

TEST_F(AccountActionsTest, OnlyTheKeyPrefixIsCheckedAndBlankInputChangesNothing) {
    EXPECT_TRUE(app::looksLikeAnthropicKey("  sk-ant-api03-x "));
    EXPECT_FALSE(app::looksLikeAnthropicKey("sk-proj-123"));
    EXPECT_FALSE(app::looksLikeAnthropicKey("SK-ANT-123"));
    ASSERT_TRUE(actions->saveAnthropicKey("   ").ok());
    ASSERT_TRUE(actions->saveLumraToken("").ok());
    EXPECT_TRUE(fake.vault.empty());
    EXPECT_EQ(session.get().mode, AuthMode::Local);
}

TEST_F(AccountActionsTest, AVaultThatRefusesAChangeLeavesTheSessionAsTheVaultHoldsIt) {
    signInState("sk-ant-old", "tok", true);
    fake.writesFail = true;
    fake.erasesFail = true;

    EXPECT_FALSE(actions->saveAnthropicKey("sk-ant-new").ok());
    EXPECT_EQ(session.get().anthropicKey, "sk-ant-old");

    EXPECT_FALSE(actions->removeAnthropicKey().ok());
    EXPECT_EQ(session.get().anthropicKey, "sk-ant-old");
    EXPECT_EQ(session.get().mode, AuthMode::Byok);
    EXPECT_EQ(account.get().problem, AccountProblem::KeyRemoveFailed);

    EXPECT_FALSE(actions->signOut().ok());
    EXPECT_EQ(session.get().lumraToken, "tok");
    EXPECT_EQ(account.get().problem, AccountProblem::TokenRemoveFailed);

    fake.erasesFail = false;
    ASSERT_TRUE(actions->signOut().ok());
    EXPECT_EQ(session.get().lumraToken, std::nullopt);
    EXPECT_EQ(account.get().problem, AccountProblem::None);
}

TEST_F(AccountActionsTest, ARevokeTheServiceRefusesStillSignsOutLocally) {
    signInState(std::nullopt, "tok", true);
    standIn.answer("POST", "/api/account/revoke", StandInOutcome::json(500, {{"error", "down"}}));
    ASSERT_TRUE(actions->signOut().ok());
    EXPECT_EQ(session.get().lumraToken, std::nullopt);
    EXPECT_EQ(session.get().mode, AuthMode::Local);
    EXPECT_FALSE(fake.vault.contains("token"));
}

TEST_F(AccountActionsTest, AReturningLinkSignsInOnlyForThePendingSignInAndOnlyOnce) {
    const auto link = [](const std::string& state) { return "lumra://auth?token=tok-1&state=" + state; };
    EXPECT_FALSE(actions->handleAuthLink(link("anything")));  // nothing pending

    ASSERT_TRUE(actions->startBrowserSignIn().ok());
    ASSERT_EQ(fake.opened.size(), 1u);
    EXPECT_TRUE(fake.opened[0].starts_with(standIn.baseUrl() + "/account?desktop="));
    const auto first = openedState();
    ASSERT_TRUE(actions->startBrowserSignIn().ok());  // a new sign-in replaces the first
    const auto state = openedState();
    EXPECT_NE(state, first);
    EXPECT_TRUE(account.get().signInPending);

    for (const std::string& ignored : std::vector<std::string>{link(first), link("other"), "lumra://auth?token=tok-1",
                                      "lumra://auth?state=" + state, "lumra://auth?token=&state=" + state,
                                      "lumra://login?token=tok-1&state=" + state,
                                      "https://auth?token=tok-1&state=" + state, "not a link"}) {
        EXPECT_FALSE(actions->handleAuthLink(ignored)) << ignored;
        EXPECT_EQ(session.get().lumraToken, std::nullopt) << ignored;
    }
    EXPECT_TRUE(actions->handleAuthLink(link(state)));
    EXPECT_EQ(session.get().lumraToken, "tok-1");
    EXPECT_EQ(session.get().mode, AuthMode::Lumra);
    EXPECT_EQ(fake.vault["token"], "tok-1");
    EXPECT_FALSE(account.get().signInPending);

    ASSERT_TRUE(actions->signOut().ok());
    EXPECT_FALSE(actions->handleAuthLink(link(state)));  // a replay
    EXPECT_EQ(session.get().lumraToken, std::nullopt);
}

TEST_F(AccountActionsTest, ATokenTheVaultCouldNotSaveIsReportedAndCanBeSavedAgain) {
    ASSERT_TRUE(actions->startBrowserSignIn().ok());
    fake.writesFail = true;
    EXPECT_FALSE(actions->handleAuthLink("lumra://auth?token=tok-2&state=" + openedState()));
    EXPECT_EQ(session.get().lumraToken, std::nullopt);
    EXPECT_EQ(account.get().problem, AccountProblem::TokenSaveFailed);

    EXPECT_FALSE(actions->retryTokenSave().ok());
    fake.writesFail = false;
    ASSERT_TRUE(actions->retryTokenSave().ok());
    EXPECT_EQ(session.get().lumraToken, "tok-2");
    EXPECT_EQ(account.get().problem, AccountProblem::None);
    EXPECT_FALSE(actions->retryTokenSave().ok());  // nothing left to save
}

TEST(AuthLink, ReadsTheQueryAsABrowserDoes) {
    const auto link = app::readAuthLink("LUMRA://auth/?state=a%2Bb+c&token=t%3D1&token=second#frag");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->token, "t=1");
    EXPECT_EQ(link->state, "a+b c");
    EXPECT_FALSE(app::readAuthLink("lumra://AUTH?token=t&state=s"));
    EXPECT_FALSE(app::readAuthLink("lumra:auth?token=t&state=s"));
    EXPECT_FALSE(app::readAuthLink("lumra://auth#?token=t&state=s"));
}

TEST_F(AccountActionsTest, TheBalanceIsAskedWithTheTokenAndOnlyWithManagedAi) {
    struct Case {
        const char* name;
        StandInOutcome answer;
        std::optional<std::int64_t> expected;
    };
    const std::vector<Case> cases{
        {"amount", StandInOutcome::json(200, {{"balanceMicros", 9'999'999}}), 9'999'999},
        {"missing field", StandInOutcome::json(200, nlohmann::json::object()), 0},
        {"refused", StandInOutcome::json(401, {{"error", "unauthorized"}}), std::nullopt},
        {"server error", StandInOutcome::json(503, {{"balanceMicros", 5}}), std::nullopt},
        {"not json", StandInOutcome::text(200, "<html>"), std::nullopt},
        {"not a number", StandInOutcome::json(200, {{"balanceMicros", "12"}}), std::nullopt},
    };
    signInState(std::nullopt, "tok", true);
    for (const auto& c : cases) {
        standIn.answer("GET", "/api/account/balance", c.answer);
        actions->refreshBalance();
        EXPECT_EQ(account.get().balanceMicros, c.expected) << c.name;
        EXPECT_FALSE(account.get().balanceLoading) << c.name;
    }
    EXPECT_EQ(requestsTo("/api/account/balance").back().header("x-api-key"), "tok");

    const auto asked = requestsTo("/api/account/balance").size();
    signInState(std::nullopt, "tok", false);
    actions->refreshBalance();
    signInState(std::nullopt, std::nullopt, true);
    actions->refreshBalance();
    EXPECT_EQ(account.get().balanceMicros, std::nullopt);
    EXPECT_EQ(requestsTo("/api/account/balance").size(), asked);
}

TEST_F(AccountActionsTest, TheBalanceFollowsTheSignInAndTheOpeningOfThePanel) {
    actions->watch();
    signInState(std::nullopt, "tok", true);
    EXPECT_EQ(account.get().balanceMicros, 25'000'000);

    const auto configs = requestsTo("/api/config").size();
    standIn.answer("GET", "/api/account/balance", StandInOutcome::json(200, {{"balanceMicros", 3}}));
    uiFlags.setAccountOpen(true);
    EXPECT_EQ(requestsTo("/api/config").size(), configs + 1);
    EXPECT_EQ(account.get().balanceMicros, 3);

    ASSERT_TRUE(actions->signOut().ok());
    EXPECT_EQ(account.get().balanceMicros, std::nullopt);
    actions->stopWatching();
}

}  // namespace
}  // namespace lumra::test
