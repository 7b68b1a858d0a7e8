/*
 * Puts the account commands on the bridge: saving and removing credentials, browser sign-in, the
 * balance, the Claude Code installation and the addresses of related pages. Each handler passes
 * its call on to the account actions or the Claude setup and turns what comes back into a JSON
 * answer or a failure. The handlers keep references into the app services after registration
 * returns, so those services must outlive the bridge's use of them.
 */
#include "app/account/install_failure.h"
#include "app/cloud/cloud_endpoints.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "host/startup/app_config.h"

namespace lumra::host {
namespace {

// Optional facts are left out rather than sent as null, so the view has to test whether a key is
// present. A cancelled run without a failure kind gives {"ok": false, "cancelled": true}; a good
// one gives "ok" and "version".
Json installResultJson(const app::InstallResult& result) {
    Json answer{{"ok", result.ok}};
    if (result.ok) answer["version"] = result.version;
    if (result.kind) answer["kind"] = app::installFailureKindName(*result.kind);
    if (result.cancelled) answer["cancelled"] = true;
    return answer;
}

}  // namespace

void registerAccountCommands(Bridge& bridge, AppServices& app) {
    auto& account = app.accountActions;
    // Credential changes may wait on the system keyring (which can ask the
    // user to unlock it) or on the network: never on the bridge thread.
    bridge.add({"account.saveKey", {{"key", ArgType::String}}, RunsOn::WorkerPool,
                [&account](const CallArgs& call) -> Result<Json> {
                    // The shape is checked before the store is touched, so a mistyped key fails
                    // with "invalid-key" without a keyring prompt.
                    if (!app::looksLikeAnthropicKey(call.string("key"))) return fail("invalid-key");
                    return nullOrError(account.saveAnthropicKey(call.string("key")));
                }});
    bridge.add({"account.removeKey", {}, RunsOn::WorkerPool,
                [&account](const CallArgs&) { return nullOrError(account.removeAnthropicKey()); }});
    bridge.add({"account.saveToken", {{"token", ArgType::String}}, RunsOn::WorkerPool,
                [&account](const CallArgs& call) { return nullOrError(account.saveLumraToken(call.string("token"))); }});
    bridge.add({"account.retryTokenSave", {}, RunsOn::WorkerPool,
                [&account](const CallArgs&) { return nullOrError(account.retryTokenSave()); }});
    bridge.add({"account.signOut", {}, RunsOn::WorkerPool,
                [&account](const CallArgs&) { return nullOrError(account.signOut()); }});
    bridge.add({"account.dismissProblem", {}, RunsOn::BridgeThread, [&account](const CallArgs&) -> Result<Json> {
                    account.dismissProblem();
                    return Json(nullptr);
                }});
    bridge.add({"account.startBrowserSignIn", {}, RunsOn::WorkerPool,
                [&account](const CallArgs&) { return nullOrError(account.startBrowserSignIn()); }});
    // The null answer means that the call returned; it carries neither the balance nor whether the
    // request worked.
    bridge.add({"account.refreshBalance", {}, RunsOn::WorkerPool, [&account](const CallArgs&) -> Result<Json> {
                    account.refreshBalance();
                    return Json(nullptr);
                }});

    auto& setup = app.claudeSetup;
    bridge.add({"account.installClaudeCode", {}, RunsOn::WorkerPool, [&setup](const CallArgs&) -> Result<Json> {
                    auto result = setup.install();
                    // Two kinds of failure stay apart here: an error from install() fails the
                    // command, while a result with `ok` false is a normal answer that describes
                    // the failed installation.
                    if (!result) return fail(result.error());
                    return installResultJson(result.value());
                }});
    // Runs on the bridge thread because install() holds a worker for as long as it runs; a cancel
    // sent to the pool could wait for a free worker behind the very run it should end.
    bridge.add({"account.cancelInstall", {}, RunsOn::BridgeThread, [&setup](const CallArgs&) -> Result<Json> {
                    setup.cancelInstall();
                    return Json(nullptr);
                }});
    bridge.add({"account.checkClaudeUpdate", {}, RunsOn::WorkerPool, [&setup](const CallArgs&) -> Result<Json> {
                    setup.checkForUpdate();
                    return Json(nullptr);
                }});

    // The last two entries are read from the cloud service at each call; the others are constants.
    bridge.add({"account.links", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    return Json{{"claudeDocs", config::kClaudeCodeDocsUrl},
                                {"nodeDownload", config::kNodeDownloadUrl},
                                {"anthropicConsole", config::kAnthropicConsoleUrl},
                                {"anthropicBilling", config::kAnthropicBillingUrl},
                                {"anthropicKeys", config::kAnthropicKeysUrl},
                                {"accountPage", app.cloud.url(app::endpoints::kAccountPage)},
                                {"cloudHost", app.cloud.host()}};
                }});
}

}  // namespace lumra::host
