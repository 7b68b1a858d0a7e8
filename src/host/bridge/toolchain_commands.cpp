/*
 * Registers bridge commands that install the Claude Code CLI, find the Android SDK and read an
 * environment variable. The install runs on the worker pool, while both lookups run on the bridge
 * thread itself and hold it until they return.
 */
#include "host/bridge/host_commands.h"
#include "host/toolchain/android_sdk.h"
#include "host/toolchain/claude_code_installer.h"
#include "host/toolchain/read_env.h"

namespace lumra::host {

void registerToolchainCommands(Bridge& bridge, HostServices& services) {
    auto& processes = services.processes;
    // Installing downloads the CLI and may take minutes: never on the bridge
    // thread, and ended when the application closes.
    bridge.add({"install_claude_code", {}, RunsOn::WorkerPool, [&processes](const CallArgs& call) -> Result<Json> {
                    ClaudeCodeInstall install;
                    // Passes the call's own cancel signal on to the installer, which has no other
                    // link to the call; install must be filled in before the blocking call below.
                    install.cancel = call.cancel();
                    auto result = install_claude_code(processes, install);
                    if (!result) return fail(result.error());
                    return execResultJson(result.value());
                }});

    bridge.add({"detect_android_sdk", {}, RunsOn::BridgeThread,
                [](const CallArgs&) -> Result<Json> { return textOrNull(detect_android_sdk()); }});

    bridge.add({"read_env", {{"name", ArgType::String}}, RunsOn::BridgeThread,
                [](const CallArgs& call) -> Result<Json> { return textOrNull(read_env(call.string("name"))); }});
}

}  // namespace lumra::host
