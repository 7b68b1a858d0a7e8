#include <gtest/gtest.h>

#include "app/cloud/agent_environment.h"
#include "app/cloud/auth_mode.h"
#include "app/cloud/auth_required_message.h"

namespace lumra::test {
namespace {

using app::AuthMode;
using app::EnvironmentAdditions;
using app::SessionData;

const std::string kKey = "sk-ant-user-key";
const std::string kToken = "cloud-token-123";
const std::string kBase = "https://cloud.example.test";

const app::LocalizedText kAddKey{
    "Yapay zekâyı çalıştırmak için kendi Anthropic anahtarını ekle (Hesap → Anthropic anahtarı).",
    "To run the AI, add your own Anthropic key (Account → Anthropic key)."};
const app::LocalizedText kSignIn{"Lumra hesabına giriş gerekli.", "Lumra sign-in required."};

SessionData session(std::optional<std::string> key, std::optional<std::string> token, bool managedAi) {
    SessionData out;
    out.anthropicKey = std::move(key);
    out.lumraToken = std::move(token);
    out.mode = app::deriveMode(out.anthropicKey, out.lumraToken);
    out.cloud.managedAi = managedAi;
    return out;
}

TEST(SessionRules, CredentialsGiveModeReadinessAndAgentEnvironment) {
    struct Case {
        const char* name;
        SessionData session;
        AuthMode mode;
        bool ready;
        EnvironmentAdditions environment;
    };
    const std::vector<Case> cases{
        {"key and token: the key wins", session(kKey, kToken, true), AuthMode::Byok, true,
         {{"ANTHROPIC_API_KEY", kKey}, {"ANTHROPIC_BASE_URL", "https://api.anthropic.com"}}},
        {"token with managed AI", session(std::nullopt, kToken, true), AuthMode::Lumra, true,
         {{"ANTHROPIC_BASE_URL", kBase + "/api"}, {"ANTHROPIC_API_KEY", kToken}}},
        {"token without managed AI", session(std::nullopt, kToken, false), AuthMode::Lumra, false,
         {{"ANTHROPIC_BASE_URL", kBase + "/api"}, {"ANTHROPIC_API_KEY", kToken}}},
        {"neither", session(std::nullopt, std::nullopt, false), AuthMode::Local, true, {}},
        {"empty credentials count as none", session("", "", true), AuthMode::Local, true, {}},
    };
    const auto cloud = app::CloudService::create(kBase).value();
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(each.session.mode, each.mode);
        EXPECT_EQ(app::isAuthReady(each.session), each.ready);
        EXPECT_EQ(app::agentEnvironment(each.session, cloud), each.environment);
    }
}

TEST(SessionRules, AStoredModeWhoseCredentialIsGoneIsNotReadyAndAddsNothing) {
    SessionData byokWithoutKey;
    byokWithoutKey.mode = AuthMode::Byok;
    byokWithoutKey.lumraToken = kToken;
    EXPECT_FALSE(app::isAuthReady(byokWithoutKey));
    EXPECT_TRUE(app::agentEnvironment(byokWithoutKey, app::CloudService::create(kBase).value()).empty());

    SessionData lumraWithoutToken;
    lumraWithoutToken.mode = AuthMode::Lumra;
    lumraWithoutToken.cloud.managedAi = true;
    EXPECT_FALSE(app::isAuthReady(lumraWithoutToken));
}

TEST(SessionRules, TheRefusalAsksForAKeyWhenTheCloudCannotPayElseForASignIn) {
    SessionData byok;
    byok.mode = AuthMode::Byok;
    EXPECT_EQ(app::authRequiredMessage(byok), kAddKey);
    EXPECT_EQ(app::authRequiredMessage(session(std::nullopt, kToken, false)), kAddKey);

    SessionData lumraWithoutToken;
    lumraWithoutToken.mode = AuthMode::Lumra;
    lumraWithoutToken.cloud.managedAi = true;
    EXPECT_EQ(app::authRequiredMessage(lumraWithoutToken), kSignIn);
}

TEST(SessionRules, ModeNamesReadBackAndUnknownNamesAreRefused) {
    for (const auto mode : {AuthMode::Local, AuthMode::Byok, AuthMode::Lumra})
        EXPECT_EQ(app::authModeNamed(app::authModeName(mode)), mode);
    EXPECT_EQ(app::authModeName(AuthMode::Byok), "byok");
    EXPECT_FALSE(app::authModeNamed("BYOK"));
    EXPECT_FALSE(app::authModeNamed(""));
}

}  // namespace
}  // namespace lumra::test
