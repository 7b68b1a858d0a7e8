#include "app/account/claude_setup.h"

#include "app/account/claude_code_version.h"

namespace lumra::app {

ClaudeSetup::ClaudeSetup(AccountStore& account, ClaudeCodeInstaller installer, std::function<ToolPresence()> detect,
                         std::function<std::int64_t()> nowMillis)
    : account_(account), installer_(std::move(installer)), detect_(std::move(detect)), nowMillis_(std::move(nowMillis)) {}

Result<InstallResult> ClaudeSetup::install() {
    std::stop_token cancel;
    {
        std::lock_guard lock(mutex_);
        if (running_) return fail("Claude Code is already being installed; wait for that installation to finish.");
        running_ = true;
        cancel_ = std::stop_source();
        cancel = cancel_.get_token();
    }
    const auto startedAt = nowMillis_();
    account_.update([startedAt](AccountState& state) { state.install = {.running = true, .startedAt = startedAt}; });

    const auto result = installClaudeCode(installer_, detect_, cancel);
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    account_.update([&result](AccountState& state) {
        state.install = {.failure = result.kind};
        if (result.ok) state.outdatedClaudeVersion.reset();
    });
    return result;
}

void ClaudeSetup::cancelInstall() {
    std::lock_guard lock(mutex_);
    cancel_.request_stop();
}

void ClaudeSetup::checkForUpdate() {
    const auto presence = detect_();
    std::optional<std::string> outdated;
    if (presence.installed && isClaudeCodeOutdated(presence.version)) outdated = presence.version;
    account_.update([&outdated](AccountState& state) { state.outdatedClaudeVersion = outdated; });
}

}  // namespace lumra::app
