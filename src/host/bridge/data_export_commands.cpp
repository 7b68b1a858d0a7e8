#include <filesystem>

#include "app/backend/data_export.h"
#include "common/clock.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "host/files/open_path.h"

namespace lumra::host {

namespace {

Json noticeJson(const app::DataDownloadNotice& notice) {
    return Json{{"textKey", notice.textKey}, {"tone", enumName(notice.tone)}};
}

}  // namespace

void registerDataExportCommands(Bridge& bridge, AppServices& app) {
    // The open product's cloud data saved into its folder, which is then
    // opened. Answers the notice to show: on success with the file's name,
    // on failure with the code it failed with.
    bridge.add({"data.download", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    const auto state = app.pipeline.get();
                    if (!state.currentProjectId || !state.projectDir) return fail("no product is open");
                    const auto saved = app::downloadProductData(app.cloudContext(), *state.currentProjectId,
                                                                *state.projectDir, wallClockMillis());
                    if (!saved.ok()) {
                        Json answer = noticeJson(app::dataDownloadFailureNotice(saved.error()));
                        answer["error"] = saved.error();
                        return answer;
                    }
                    Json answer = noticeJson(app::kDataDownloaded);
                    answer["file"] = std::filesystem::path(saved.value()).filename().string();
                    // The file is saved either way; a folder the desktop
                    // cannot show only leaves the user to find it.
                    if (auto opened = open_path(*state.projectDir); !opened.ok())
                        answer["openError"] = opened.error();
                    return answer;
                }});
}

}  // namespace lumra::host
