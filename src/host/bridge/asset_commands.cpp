#include "app/foundation/diagnostics.h"
#include "app/product/assets/asset_copy.h"
#include "app/product/assets/asset_names.h"
#include "app/product/assets/asset_request.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "host/files/copy_file.h"

namespace lumra::host {

void registerAssetCommands(Bridge& bridge, AppServices& app) {
    // The native dialog waits for the user, so this runs on a worker. Answers
    // null when nothing was chosen; otherwise the references of the copies
    // made and whether one failed (its reason goes to the diagnostic log).
    bridge.add({"assets.pick", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    const auto folder = app.pipeline.get().projectDir;
                    if (!folder) return fail("no product is open to add images to");
                    if (!app.pickImages) return fail("no file dialog is available to pick images");
                    const auto picked = app.pickImages("product");
                    if (picked.empty()) return Json(nullptr);
                    const auto added = app::addAssets(*folder, picked, copy_file);
                    if (added.error) app::diagnose("[lumra] assets.pick: " + *added.error);
                    return Json{{"added", added.references}, {"error", added.error.has_value()}};
                }});
    // The request is the app's own text around the references, so it does not
    // go through the question before a change of the published address.
    bridge.add({"assets.apply", {{"paths", ArgType::StringArray}, {"description", ArgType::String}},
                RunsOn::WorkerPool, [&app](const CallArgs& call) -> Result<Json> {
                    const auto references = call.strings("paths");
                    if (references.empty()) return fail("argument 'paths' must name at least one image");
                    for (const auto& reference : references)
                        if (!app::isAssetReference(reference))
                            return fail("argument 'paths' must hold references like \"/assets/logo.png\", not '" +
                                        reference + "'");
                    const auto request =
                        app::assetRequest(references, call.string("description"), app.preferences.get().locale);
                    return Json{{"outcome", enumName(startChange(app, request, {}))}};
                }});
}

}  // namespace lumra::host
