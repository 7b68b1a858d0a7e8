/*
 * Adapts the edit server, the resource look-ups and the browser to the set of callbacks the
 * preview works with, so the preview needs no knowledge of those host types.
 */
#include "host/bridge/preview_host.h"

#include "platform/open_path.h"

namespace lumra::host {

app::PreviewHost appPreviewHost(EditServer& server, const ResourceLookups& resources) {
    return {
        .openEditPanel = [&server](const std::string& projectDir) { return server.openPanel(projectDir); },
        .editPort = [&server]() -> std::optional<int> {
            // Read once into a local, so the value tested is the one returned; no port gives an
            // empty answer.
            const auto port = server.port();
            if (!port) return std::nullopt;
            return *port;
        },
        .proxyScriptPath = [&resources]() -> std::optional<std::string> {
            if (!resources.proxy_script_path) return std::nullopt;
            return resources.proxy_script_path->string();
        },
        .openInBrowser = [](const std::string& url) { return platform::openInBrowser(url); },
        .acknowledgeNote = [&server](const std::string& id, const std::string& status) {
            return server.acknowledge(id, status);
        },
    };
}

}  // namespace lumra::host
