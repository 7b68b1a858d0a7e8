/*
 * Installs a command-line package with npm under the home folder, then proves the program by
 * running it. If that check fails, the package's own install script is run with node. The npm and
 * node steps share one deadline and one cancel token, and their output and outcome are merged into
 * a single ExecResult, to which a closing message is added on cancellation or timeout.
 */
#include "host/toolchain/claude_code_installer.h"

#include <algorithm>
#include <filesystem>

#include "host/files/projects_root.h"

namespace lumra::host {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr const char* kPackage = "@anthropic-ai/claude-code";

// `claude --version` answers in well under a second; a check that hangs must
// not use up the installation's whole time.
constexpr milliseconds kVersionCheckLimit = std::chrono::seconds(30);

class Deadline {
public:
    // The end is fixed once on the steady clock, so changes to the system time neither stretch nor
    // shorten the limit.
    explicit Deadline(milliseconds limit) : end_(std::chrono::steady_clock::now() + limit) {}
    milliseconds remaining() const {
        const auto left = std::chrono::duration_cast<milliseconds>(end_ - std::chrono::steady_clock::now());
        // Clamped at zero, so a step begun after the end gets no time rather than a negative
        // limit.
        return std::max(left, milliseconds(0));
    }

private:
    std::chrono::steady_clock::time_point end_;
};

bool runsVersionCheck(ProcessRunner& runner, const fs::path& claude, milliseconds limit) {
    const auto checked = runner.exec(ExecRequest{claude.string(), {"--version"}, {}, {}, {}}, limit);
    // Failing to start, a non-zero code and a timeout all count as "does not run".
    return checked.ok() && checked.value().code == 0 && !checked.value().timedOut;
}

std::string describe(milliseconds limit) {
    // 900000 ms reads "15 min", while 90000 ms is no whole number of minutes and stays "90000 ms".
    if (limit.count() % 60000 == 0) return std::to_string(limit.count() / 60000) + " min";
    return std::to_string(limit.count()) + " ms";
}

void appendLine(std::string& text, const std::string& line) {
    // Output may stop in the middle of a line; the message still gets its own.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line + "\n";
}

}  // namespace

Result<ExecResult> install_claude_code(ProcessRunner& runner, const ClaudeCodeInstall& install) {
    const auto home = homeFolder();
    if (!home)
        return fail("Claude Code cannot be installed: neither HOME nor USERPROFILE names a home folder.");
    const fs::path prefix = *home / ".local";
    const Deadline deadline(install.timeLimit);

    const ExecRequest npm{"npm",
                          {"install", "--global", "--prefix", prefix.string(), "--no-audit", "--no-fund",
                           std::string(kPackage) + "@" + install.version},
                          {}, {}, {}};
    auto installed = runner.exec(npm, deadline.remaining(), install.cancel);
    if (!installed) return fail(installed.error());
    ExecResult result = std::move(installed).value();

    const auto claude = prefix / "bin" / "claude";
    // A failed, timed-out or cancelled npm run skips both the check and the script, so its own
    // outcome is what the caller sees. The check gets at most 30 seconds, or less when the
    // deadline is nearer.
    if (result.code == 0 && !result.timedOut && !result.cancelled &&
        !runsVersionCheck(runner, claude, std::min(deadline.remaining(), kVersionCheckLimit))) {
        const auto script = prefix / "lib" / "node_modules" / kPackage / "install.cjs";
        auto placed =
            runner.exec(ExecRequest{"node", {script.string()}, {}, {}, {}}, deadline.remaining(), install.cancel);
        if (!placed) return fail(placed.error());
        result.stdoutText += placed.value().stdoutText;
        result.stderrText += placed.value().stderrText;
        // The output of both steps is kept, but the script's outcome replaces npm's, since it now
        // decides whether the installation worked.
        result.code = placed.value().code;
        result.timedOut = placed.value().timedOut;
        result.cancelled = placed.value().cancelled;
    }
    if (result.cancelled) appendLine(result.stderrText, "The installation of Claude Code was cancelled.");
    if (result.timedOut)
        appendLine(result.stderrText, "The installation of Claude Code was stopped: it did not finish within " +
                                          describe(install.timeLimit) + ".");
    return result;
}

}  // namespace lumra::host
