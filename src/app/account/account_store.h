#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/account/install_failure.h"
#include "app/foundation/state_json.h"
#include "app/foundation/store.h"

namespace lumra::app {

// A credential change that the vault refused, so what the session holds
// differs from what the user asked for until it is tried again.
enum class AccountProblem { None, KeyRemoveFailed, TokenRemoveFailed, TokenSaveFailed };

// A Claude Code installation: running since `startedAt` (milliseconds since
// the epoch), or how the last one failed.
struct InstallState {
    bool running = false;
    std::optional<std::int64_t> startedAt;
    std::optional<InstallFailureKind> failure;

    bool operator==(const InstallState&) const = default;
};

// What the account panel and the first-run screens show besides the
// session. Lives as long as the window; nothing here is stored.
struct AccountState {
    std::optional<std::int64_t> balanceMicros;  // 1,000,000 is one US dollar
    bool balanceLoading = false;
    bool signInPending = false;  // a browser sign-in waits for its returning link
    AccountProblem problem = AccountProblem::None;
    InstallState install;
    std::optional<std::string> outdatedClaudeVersion;  // set by the check when it is older than the minimum

    bool operator==(const AccountState&) const = default;
};

std::string_view accountProblemName(AccountProblem problem);

Json toJson(const AccountState& state);

using AccountStore = Store<AccountState>;

}  // namespace lumra::app
