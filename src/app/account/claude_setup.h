#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>

#include "app/account/account_store.h"
#include "app/account/claude_code_install.h"

namespace lumra::app {

// The one-click installation of Claude Code and the check for an outdated
// one, reported through the account store so that any screen (and a view
// reloaded in the middle) shows the same state.
class ClaudeSetup {
public:
    ClaudeSetup(AccountStore& account, ClaudeCodeInstaller installer, std::function<ToolPresence()> detect,
                std::function<std::int64_t()> nowMillis);
    ClaudeSetup(const ClaudeSetup&) = delete;
    ClaudeSetup& operator=(const ClaudeSetup&) = delete;

    // Runs the installation to its end (minutes); a second call while one
    // runs fails at once instead of starting another.
    Result<InstallResult> install();
    // Stops a running installation; its call then answers `cancelled`
    // unless Claude Code turned out to be installed after all.
    void cancelInstall();

    // Looks for Claude Code and records its version when it is outdated.
    void checkForUpdate();

private:
    AccountStore& account_;
    ClaudeCodeInstaller installer_;
    std::function<ToolPresence()> detect_;
    std::function<std::int64_t()> nowMillis_;
    std::mutex mutex_;
    bool running_ = false;     // guarded by mutex_
    std::stop_source cancel_;  // of the running installation, guarded by mutex_
};

}  // namespace lumra::app
