#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/account/account_host.h"
#include "app/account/account_store.h"
#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/foundation/subscription.h"
#include "app/foundation/ui_flags_store.h"
#include "app/session/background_runner.h"
#include "app/session/session_store.h"

namespace lumra::app {

struct AccountContext {
    AccountStore& account;
    SessionStore& session;
    UiFlagsStore& uiFlags;
    const CloudService& cloud;
    const HttpClient& http;
    AccountHost host;
    BackgroundRunner runInBackground;
};

// Anthropic puts this in front of every API key.
inline constexpr std::string_view kAnthropicKeyPrefix = "sk-ant-";
// Whether `key`, once trimmed, begins with the prefix; nothing else is tested.
bool looksLikeAnthropicKey(std::string_view key);

// Connecting and disconnecting the ways of paying for the AI, the browser
// sign-in and the balance. The vault is written first and the session
// follows only what the vault holds, so a credential the vault kept (or
// refused) is never shown otherwise. Credential changes run one at a time.
class AccountActions {
public:
    explicit AccountActions(AccountContext context);
    AccountActions(const AccountActions&) = delete;
    AccountActions& operator=(const AccountActions&) = delete;

    // Trimmed; an empty key or token changes nothing. A vault failure is
    // answered and the session keeps its previous credentials.
    Status saveAnthropicKey(std::string_view key);
    Status saveLumraToken(std::string_view token);
    // Saves again the token whose save failed (from a returning link or a paste).
    Status retryTokenSave();
    // A credential the vault could not remove stays in the session, with the
    // problem recorded, so billing never resumes silently after a restart.
    Status removeAnthropicKey();
    // Asks the service to revoke the token (its answer is not waited on for
    // anything), then removes it from the vault.
    Status signOut();
    void dismissProblem();

    // Opens the account page in the browser with a fresh random state that
    // the returning link must echo; a new sign-in replaces an older one.
    Status startBrowserSignIn();
    // Accepts a returning link only for the pending sign-in, once; anything
    // else is ignored without a word. Answers whether it signed in.
    bool handleAuthLink(std::string_view url);

    // Loads the balance when a token is present and the service offers
    // managed AI, else clears it. Blocks for the request.
    void refreshBalance();

    // Keeps the balance current: when the token or the managed-AI offer
    // changes, and when the account panel opens or closes (which also asks
    // the service again what it offers), until stopWatching.
    void watch();
    void stopWatching();

private:
    void setProblem(AccountProblem problem);
    void clearProblem(AccountProblem problem);

    AccountContext context_;
    std::mutex credentialMutex_;  // one credential change at a time
    std::mutex signInMutex_;
    std::optional<std::string> pendingSignInState_;
    std::optional<std::string> unsavedToken_;  // guarded by credentialMutex_
    Subscription sessionWatch_;
    Subscription panelWatch_;
};

}  // namespace lumra::app
