#include "app/product/status_panel/status_panel.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

void registerStatusPanelCommands(Bridge& bridge, AppServices& app) {
    // Loading and the repair start their work and answer at once; the
    // "statusPanel" store shows what follows.
    bridge.add({"statusPanel.load", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.statusPanel.load()); }});
    bridge.add({"statusPanel.fix", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.statusPanel.fix()); }});
    // Writes the declined errors to the database.
    bridge.add({"statusPanel.skip", {}, RunsOn::WorkerPool,
                [&app](const CallArgs&) { return nullOrError(app.statusPanel.skip()); }});
}

}  // namespace lumra::host
