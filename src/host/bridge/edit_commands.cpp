/*
 * Gives the view its access to the edit server: opening a panel for a project, asking for the
 * port, acknowledging a request and finding the proxy script. A missing session, port or script is
 * answered as null, not as an error, so the view has to test for it.
 */
#include "host/bridge/host_commands.h"

namespace lumra::host {

void registerEditCommands(Bridge& bridge, HostServices& services) {
    // The commands keep this reference, so the server must live as long as they can be called.
    EditServer& server = services.editServer;

    bridge.add({"web_edit_open", {{"projectDir", ArgType::String}}, RunsOn::BridgeThread,
                [&server](const CallArgs& call) -> Result<Json> {
                    auto sid = server.openPanel(call.string("projectDir"));
                    return sid ? Json(*sid) : Json(nullptr);
                }});

    bridge.add({"web_edit_port", {}, RunsOn::BridgeThread, [&server](const CallArgs&) -> Result<Json> {
                    const auto port = server.port();
                    return port ? Json(*port) : Json(nullptr);
                }});

    // An id that no longer waits (answered, timed out, never known) is
    // ignored: the browser already has its answer.
    bridge.add({"web_edit_ack", {{"id", ArgType::String}, {"status", ArgType::String}}, RunsOn::BridgeThread,
                [&server](const CallArgs& call) -> Result<Json> {
                    (void)server.acknowledge(call.string("id"), call.string("status"));
                    return Json(nullptr);
                }});

    bridge.add({"web_proxy_script_path", {}, RunsOn::BridgeThread, [&services](const CallArgs&) -> Result<Json> {
                    // Read from services at each call, so the answer follows the resource's
                    // present value.
                    const auto& script = services.resources.proxy_script_path;
                    return script ? Json(script->string()) : Json(nullptr);
                }});
}

}  // namespace lumra::host
