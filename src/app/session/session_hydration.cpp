#include "app/session/session_hydration.h"

#include "app/cloud/auth_mode.h"
#include "app/cloud/cloud_config.h"

namespace lumra::app {
namespace {

// A vault that cannot be read is treated as empty: the user can still work
// in the local mode and sign in again.
std::optional<std::string> readOrNone(const std::function<Result<std::optional<std::string>>()>& read) {
    if (!read) return std::nullopt;
    auto value = read();
    if (!value || !isPresent(value.value())) return std::nullopt;
    return std::move(value).value();
}

}  // namespace

void hydrateSession(SessionStore& session, const SessionCredentials& credentials, const CloudService& cloud,
                    const HttpClient& http, const BackgroundRunner& runInBackground) {
    auto token = readOrNone(credentials.readLumraToken);
    auto key = readOrNone(credentials.readAnthropicKey);
    const auto mode = deriveMode(key, token);
    // A record that cannot be written keeps the change in memory and has
    // been reported by the store; the session works on either way.
    (void)session.update([&](SessionState& state) {
        state.lumraToken = std::move(token);
        state.anthropicKey = std::move(key);
        state.mode = mode;
        state.authHydrated = true;
    });
    runInBackground([&session, &cloud, &http] { refreshCloudConfig(session, cloud, http); });
}

void refreshCloudConfig(SessionStore& session, const CloudService& cloud, const HttpClient& http,
                        std::chrono::milliseconds timeout) {
    const auto config = fetchCloudConfig(cloud, http, timeout);
    if (!config) return;
    (void)session.update([&config](SessionState& state) {
        state.managedAi = config->managedAi;
        state.ecosystem = config->ecosystem;
    });
}

}  // namespace lumra::app
