#include "app/publish/source_archive.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "host/files/open_path.h"

namespace lumra::host {

void registerSourceCommands(Bridge& bridge, AppServices& app) {
    // Packs the open product's source into its folder and shows the folder.
    // Fails with the archive's code ("source-empty", "too-many-files",
    // "too-large") or with what could not be read or written.
    bridge.add({"source.download", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    const auto state = app.pipeline.get();
                    if (!state.projectDir) return fail("no product is open");
                    const auto archive = app::writeSourceArchive(*state.projectDir);
                    if (!archive.ok()) return fail(archive.error());
                    // The archive is written either way; a folder that does not
                    // open only means the view names the archive instead.
                    const bool opened = open_path(*state.projectDir).ok();
                    return Json{{"archive", archive.value().string()}, {"opened", opened}};
                }});
}

}  // namespace lumra::host
