#include "app/account/claude_code_install.h"

namespace lumra::app {

InstallResult installClaudeCode(const ClaudeCodeInstaller& installer,
                                const std::function<ToolPresence()>& detectClaudeCode, std::stop_token cancel) {
    const auto run = installer(cancel);
    const auto presence = detectClaudeCode();
    if (presence.installed) return {.ok = true, .version = presence.version};
    if (run && run.value().cancelled) return {.cancelled = true};

    std::string text;
    int code = 1;
    if (!run) {
        text = run.error();
    } else {
        code = run.value().code;
        text = !run.value().stderrText.empty()   ? run.value().stderrText
               : !run.value().stdoutText.empty() ? run.value().stdoutText
                                                 : "exit " + std::to_string(code);
    }
    return {.kind = classifyInstallFailure(text, code)};
}

}  // namespace lumra::app
