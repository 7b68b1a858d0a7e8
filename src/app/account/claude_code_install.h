#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "app/account/install_failure.h"
#include "app/agent/agent_runner.h"
#include "common/result.h"

namespace lumra::app {

// What the host's installer reports: its exit code and output, and whether
// it was stopped because `cancel` was requested.
struct InstallerRun {
    int code = -1;
    std::string stdoutText;
    std::string stderrText;
    bool cancelled = false;
};
// Runs the host's Claude Code installer; fails only when it cannot run.
using ClaudeCodeInstaller = std::function<Result<InstallerRun>(std::stop_token cancel)>;

struct InstallResult {
    bool ok = false;
    std::string version;                     // on success
    std::optional<InstallFailureKind> kind;  // on failure, unless cancelled
    bool cancelled = false;                  // the user stopped it; nothing to report
};

// Installs Claude Code, then checks for it again whatever the installer
// said: the program being there and answering its version is what counts.
// A failure is classified from the installer's standard error, else its
// standard output, else "exit <code>"; an installer that cannot run at all
// counts as exit code 1 with its error as the text.
InstallResult installClaudeCode(const ClaudeCodeInstaller& installer,
                                const std::function<ToolPresence()>& detectClaudeCode, std::stop_token cancel = {});

}  // namespace lumra::app
