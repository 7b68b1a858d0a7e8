#pragma once

#include "app/account/account_host.h"
#include "app/account/claude_code_install.h"
#include "app/session/session_credentials.h"
#include "host/process/process_runner.h"
#include "platform/credential_vault.h"

namespace lumra::host {

// The vault's reads of the two credentials, as the session loads them.
app::SessionCredentials appCredentialReads(platform::CredentialVault& vault);
// The vault's writes and the system browser, as the account uses them.
app::AccountHost appAccountHost(platform::CredentialVault& vault);
// The host's Claude Code installation, cancellable.
app::ClaudeCodeInstaller appClaudeCodeInstaller(ProcessRunner& runner);

}  // namespace lumra::host
