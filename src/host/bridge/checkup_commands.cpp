#include "app/product/checkup/checkup_watch.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

void registerCheckupCommands(Bridge& bridge, AppServices& app) {
    // Both start the call and answer at once; the "checkup" store shows it
    // under way and then its answer.
    bridge.add({"checkup.run", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.checkup.check()); }});
    bridge.add({"checkup.fix", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.checkup.repair()); }});
}

}  // namespace lumra::host
