#include "app/account/account_actions.h"

#include "app/account/auth_link.h"
#include "app/account/balance.h"
#include "app/cloud/auth_mode.h"
#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/url_encoding.h"
#include "app/foundation/random_id.h"
#include "app/session/session_hydration.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {
namespace {

// A revoke that takes longer is given up: signing out locally does not wait.
constexpr auto kRevokeTimeout = std::chrono::seconds(10);

// Replaces one credential and derives the mode from both in the same change.
void setCredential(SessionStore& session, std::optional<std::string> SessionState::*credential,
                   std::optional<std::string> value) {
    (void)session.update([&](SessionState& state) {
        state.*credential = std::move(value);
        state.mode = deriveMode(state.anthropicKey, state.lumraToken);
    });
}

}  // namespace

bool looksLikeAnthropicKey(std::string_view key) { return trimmed(key).starts_with(kAnthropicKeyPrefix); }

AccountActions::AccountActions(AccountContext context) : context_(std::move(context)) {}

Status AccountActions::saveAnthropicKey(std::string_view key) {
    const std::string clean = trimmed(key);
    if (clean.empty()) return success();
    std::lock_guard lock(credentialMutex_);
    if (auto stored = context_.host.storeAnthropicKey(clean); !stored) return stored;
    setCredential(context_.session, &SessionState::anthropicKey, clean);
    clearProblem(AccountProblem::KeyRemoveFailed);
    return success();
}

Status AccountActions::saveLumraToken(std::string_view token) {
    const std::string clean = trimmed(token);
    if (clean.empty()) return success();
    std::lock_guard lock(credentialMutex_);
    if (auto stored = context_.host.storeLumraToken(clean); !stored) {
        unsavedToken_ = clean;
        setProblem(AccountProblem::TokenSaveFailed);
        return stored;
    }
    unsavedToken_.reset();
    setCredential(context_.session, &SessionState::lumraToken, clean);
    clearProblem(AccountProblem::TokenSaveFailed);
    return success();
}

Status AccountActions::retryTokenSave() {
    std::optional<std::string> token;
    {
        std::lock_guard lock(credentialMutex_);
        token = unsavedToken_;
    }
    if (!token) return fail("There is no sign-in waiting to be saved; connect the account again.");
    return saveLumraToken(*token);
}

Status AccountActions::removeAnthropicKey() {
    std::lock_guard lock(credentialMutex_);
    if (auto cleared = context_.host.clearAnthropicKey(); !cleared) {
        setProblem(AccountProblem::KeyRemoveFailed);
        return cleared;
    }
    setCredential(context_.session, &SessionState::anthropicKey, std::nullopt);
    clearProblem(AccountProblem::KeyRemoveFailed);
    return success();
}

Status AccountActions::signOut() {
    std::lock_guard lock(credentialMutex_);
    const auto session = context_.session.get();
    if (const auto headers = cloudAuthHeaders(session.lumraToken)) {
        (void)context_.http.send({.method = "POST",
                                  .url = context_.cloud.url(endpoints::kAccountRevoke),
                                  .headers = headers.value(),
                                  .timeout = kRevokeTimeout});
    }
    if (auto cleared = context_.host.clearLumraToken(); !cleared) {
        setProblem(AccountProblem::TokenRemoveFailed);
        return cleared;
    }
    unsavedToken_.reset();
    setCredential(context_.session, &SessionState::lumraToken, std::nullopt);
    clearProblem(AccountProblem::TokenRemoveFailed);
    clearProblem(AccountProblem::TokenSaveFailed);
    return success();
}

void AccountActions::dismissProblem() { setProblem(AccountProblem::None); }

Status AccountActions::startBrowserSignIn() {
    const std::string state = newUuid();
    {
        std::lock_guard lock(signInMutex_);
        pendingSignInState_ = state;
    }
    context_.account.update([](AccountState& account) { account.signInPending = true; });
    const auto page = context_.cloud.url(std::string(endpoints::kAccountPage) + "?desktop=" + encodeUriComponent(state));
    if (auto opened = context_.host.openInBrowser(page); !opened) {
        std::lock_guard lock(signInMutex_);
        // Only this attempt is withdrawn; a newer one keeps waiting.
        if (pendingSignInState_ == state) {
            pendingSignInState_.reset();
            context_.account.update([](AccountState& account) { account.signInPending = false; });
        }
        return opened;
    }
    return success();
}

bool AccountActions::handleAuthLink(std::string_view url) {
    const auto link = readAuthLink(url);
    if (!link) return false;
    {
        std::lock_guard lock(signInMutex_);
        if (!pendingSignInState_ || *pendingSignInState_ != link->state) return false;
        pendingSignInState_.reset();
    }
    context_.account.update([](AccountState& account) { account.signInPending = false; });
    return saveLumraToken(link->token).ok();
}

void AccountActions::refreshBalance() {
    const auto session = sessionData(context_.session.get());
    if (!isPresent(session.lumraToken) || !session.cloud.managedAi) {
        context_.account.update([](AccountState& account) {
            account.balanceMicros.reset();
            account.balanceLoading = false;
        });
        return;
    }
    context_.account.update([](AccountState& account) { account.balanceLoading = true; });
    const auto balance = fetchBalance(session, context_.cloud, context_.http);
    context_.account.update([&balance](AccountState& account) {
        account.balanceMicros = balance;
        account.balanceLoading = false;
    });
}

void AccountActions::watch() {
    // A store delivers its changes one after the other, so the listeners'
    // memory of the last state needs no lock.
    struct Seen {
        bool signedIn;
        bool managedAi;
        bool operator==(const Seen&) const = default;
    };
    const auto initial = context_.session.get();
    auto seen = std::make_shared<Seen>(Seen{isPresent(initial.lumraToken), initial.managedAi});
    sessionWatch_ = context_.session.subscribe([this, seen](const SessionState& state) {
        const Seen now{isPresent(state.lumraToken), state.managedAi};
        if (now == *seen) return;
        *seen = now;
        context_.runInBackground([this] { refreshBalance(); });
    });

    auto wasOpen = std::make_shared<bool>(context_.uiFlags.get().accountOpen);
    panelWatch_ = context_.uiFlags.subscribe([this, wasOpen](const UiFlagsState& flags) {
        if (flags.accountOpen == *wasOpen) return;
        *wasOpen = flags.accountOpen;
        const bool opened = flags.accountOpen;
        context_.runInBackground([this, opened] {
            if (opened) refreshCloudConfig(context_.session, context_.cloud, context_.http);
            refreshBalance();
        });
    });
}

void AccountActions::stopWatching() {
    sessionWatch_.reset();
    panelWatch_.reset();
}

void AccountActions::setProblem(AccountProblem problem) {
    context_.account.update([problem](AccountState& account) { account.problem = problem; });
}

void AccountActions::clearProblem(AccountProblem problem) {
    context_.account.update([problem](AccountState& account) {
        if (account.problem == problem) account.problem = AccountProblem::None;
    });
}

}  // namespace lumra::app
