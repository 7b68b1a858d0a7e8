/*
 * Maps sign-in modes to text and back, derives a mode from credentials and decides whether a
 * session may run.
 */
#include "app/cloud/auth_mode.h"

namespace lumra::app {
std::string_view authModeName(AuthMode mode) {
    switch (mode) {
        case AuthMode::Byok: return "byok";
        case AuthMode::Lumra: return "lumra";
        case AuthMode::Local: break;
    }
    return "local";
}

std::optional<AuthMode> authModeNamed(std::string_view name) {
    // Comparing through authModeName() keeps one spelling for both directions; the match is exact,
    // so "BYOK" gives none.
    for (const auto mode : {AuthMode::Local, AuthMode::Byok, AuthMode::Lumra})
        if (authModeName(mode) == name) return mode;
    return std::nullopt;
}

AuthMode deriveMode(const std::optional<std::string>& anthropicKey, const std::optional<std::string>& lumraToken) {
    if (isPresent(anthropicKey)) return AuthMode::Byok;
    if (isPresent(lumraToken)) return AuthMode::Lumra;
    return AuthMode::Local;
}

bool isAuthReady(const SessionData& session) {
    switch (session.mode) {
        // A token alone is not enough: with managedAi off, a signed-in Lumra session is still not
        // ready.
        case AuthMode::Lumra: return session.cloud.managedAi && isPresent(session.lumraToken);
        case AuthMode::Byok: return isPresent(session.anthropicKey);
        case AuthMode::Local: break;
    }
    return true;
}

}  // namespace lumra::app
