#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

void registerPreviewCommands(Bridge& bridge, AppServices& app) {
    // The start lasts as long as the product's development server, so it
    // runs on the app's own workers and the call answers at once; the view
    // follows it through the "pipeline" store.
    bridge.add({"preview.start", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    app.background.post([&app] { app.preview.startPreview(); });
                    return Json(nullptr);
                }});
    bridge.add({"preview.stop", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    app.preview.stopPreview();
                    return Json(nullptr);
                }});
    bridge.add({"preview.openInBrowser", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.preview.openInBrowser()); }});
}

}  // namespace lumra::host
