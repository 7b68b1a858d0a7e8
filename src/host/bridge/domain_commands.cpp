/*
 * Lets the view drive the custom domain flow through bridge commands that forward to
 * app.customDomain and keep no state of their own. Where the call returns a status, nullOrError
 * turns it into null or an error answer.
 */
#include "app/product/domain/custom_domain_watch.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

void registerDomainCommands(Bridge& bridge, AppServices& app) {
    // Each changes the "customDomain" store at once and answers; the
    // requests they start show their answers in the store.
    bridge.add({"customDomain.open", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.customDomain.open()); }});
    bridge.add({"customDomain.close", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    app.customDomain.close();
                    return Json(nullptr);
                }});
    // The argument check ensures only that the domain is a string; an empty or malformed one still
    // reaches connect, whose status becomes the answer.
    bridge.add({"customDomain.connect", {{"domain", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) { return nullOrError(app.customDomain.connect(call.string("domain"))); }});
    bridge.add({"customDomain.refresh", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.customDomain.refresh()); }});
    bridge.add({"customDomain.change", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return nullOrError(app.customDomain.change()); }});
}

}  // namespace lumra::host
