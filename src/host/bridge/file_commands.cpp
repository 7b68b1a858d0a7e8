#include "host/bridge/host_commands.h"
#include "host/files/copy_file.h"
#include "host/files/credential_store.h"
#include "host/files/open_path.h"
#include "host/files/projects_base.h"

namespace lumra::host {
namespace {

// <prefix>_status, <prefix>_set (taking the value as `argument`) and
// <prefix>_clear for the credential stored under `name`. The page learns only
// whether a value is stored, never the value: any script in it could read an
// answer. The app layer reads the vault itself (account_host.cpp).
void registerCredentialCommands(Bridge& bridge, platform::CredentialVault& vault, const std::string& prefix,
                                const std::string& name, const std::string& argument) {
    bridge.add({prefix + "_status", {}, RunsOn::BridgeThread, [&vault, name](const CallArgs&) -> Result<Json> {
                    auto value = readCredential(vault, name);
                    if (!value) return fail(value.error());
                    return Json{{"stored", value.value().has_value()}};
                }});
    bridge.add({prefix + "_set", {{argument, ArgType::String}}, RunsOn::BridgeThread,
                [&vault, name, argument](const CallArgs& call) -> Result<Json> {
                    return nullOrError(storeCredential(vault, name, call.string(argument)));
                }});
    bridge.add({prefix + "_clear", {}, RunsOn::BridgeThread,
                [&vault, name](const CallArgs&) -> Result<Json> { return nullOrError(vault.erase(name)); }});
}

}  // namespace

void registerFileCommands(Bridge& bridge, platform::CredentialVault& credentials) {
    bridge.add({"lumra_projects_base", {}, RunsOn::BridgeThread, [](const CallArgs&) -> Result<Json> {
                    auto base = lumra_projects_base();
                    if (!base) return fail(base.error());
                    return Json(base.value());
                }});
    bridge.add({"open_path", {{"path", ArgType::String}}, RunsOn::BridgeThread,
                [](const CallArgs& call) -> Result<Json> { return nullOrError(open_path(call.string("path"))); }});
    bridge.add({"copy_file", {{"src", ArgType::String}, {"dest", ArgType::String}}, RunsOn::WorkerPool,
                [](const CallArgs& call) -> Result<Json> {
                    return nullOrError(copy_file(call.string("src"), call.string("dest")));
                }});
    registerCredentialCommands(bridge, credentials, "lumra_token", kLumraTokenName, "token");
    registerCredentialCommands(bridge, credentials, "anthropic_key", kAnthropicKeyName, "key");
}

}  // namespace lumra::host
