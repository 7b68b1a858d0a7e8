#pragma once

#include <chrono>
#include <stop_token>
#include <string>

#include "common/result.h"
#include "host/process/process_runner.h"
#include "host/toolchain/toolchain_config.h"

namespace lumra::host {

struct ClaudeCodeInstall {
    std::string version = config::kClaudeCodeVersion;
    // For the whole installation. It downloads about 160 MB, so the bound is
    // generous; it only keeps a stalled npm from holding the call forever.
    std::chrono::milliseconds timeLimit = std::chrono::minutes(15);
    // Ends the running step and stops the installation (the user changed
    // their mind); the result then says `cancelled`.
    std::stop_token cancel;
};

// Installs the Claude Code CLI package at `install.version` with npm into the
// user's prefix (the folder .local in the home folder), so that the program
// `claude` lands in .local/bin, where resolve_program looks last. npm checks
// the package against the registry's integrity hash; nothing fetched from the
// web is run by a shell. When npm left the program as a stub because it skips
// install scripts, the package's own install script is run with node.
//
// The installation's own failures (network, permissions, the time limit, a
// cancellation) come
// back as an ExecResult with a non-zero code and the messages of the steps
// that ran; the call fails only without a home folder or when npm or node
// cannot be started.
Result<ExecResult> install_claude_code(ProcessRunner& runner, const ClaudeCodeInstall& install = {});

}  // namespace lumra::host
