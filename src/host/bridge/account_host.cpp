/*
 * Wraps the credential vault, the system browser and the installer in callbacks, which is how the
 * app layer reaches them. The callbacks hold the vault and the process runner by reference, so
 * both must outlive them.
 */
#include "host/bridge/account_host.h"

#include "host/files/credential_store.h"
#include "host/toolchain/claude_code_installer.h"
#include "platform/open_path.h"

namespace lumra::host {

app::SessionCredentials appCredentialReads(platform::CredentialVault& vault) {
    // The vault is read when a callback is called, not when the pair is built.
    return {[&vault] { return readCredential(vault, kLumraTokenName); },
            [&vault] { return readCredential(vault, kAnthropicKeyName); }};
}

app::AccountHost appAccountHost(platform::CredentialVault& vault) {
    return {
        .storeAnthropicKey = [&vault](const std::string& key) { return storeCredential(vault, kAnthropicKeyName, key); },
        .clearAnthropicKey = [&vault] { return vault.erase(kAnthropicKeyName); },
        .storeLumraToken = [&vault](const std::string& token) { return storeCredential(vault, kLumraTokenName, token); },
        .clearLumraToken = [&vault] { return vault.erase(kLumraTokenName); },
        .openInBrowser = [](const std::string& url) { return platform::openInBrowser(url); },
    };
}

app::ClaudeCodeInstaller appClaudeCodeInstaller(ProcessRunner& runner) {
    return [&runner](std::stop_token cancel) -> Result<app::InstallerRun> {
        ClaudeCodeInstall install;
        // Set before the run starts, so that a stop request can reach it.
        install.cancel = std::move(cancel);
        auto result = install_claude_code(runner, install);
        // An error means there is no run to report; otherwise exit code, output and the cancelled
        // flag all go back to the caller.
        if (!result) return fail(result.error());
        return app::InstallerRun{result.value().code, std::move(result.value().stdoutText),
                                 std::move(result.value().stderrText), result.value().cancelled};
    };
}

}  // namespace lumra::host
