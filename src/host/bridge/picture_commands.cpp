#include "app/product/pictures/marked_change.h"
#include "app/product/pictures/picture_data_url.h"
#include "app/publish/base64.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

void registerPictureCommands(Bridge& bridge, AppServices& app) {
    // The screenshot to mark: the first file the user picks, as a data URL;
    // null when the dialog was cancelled. The dialog waits on the user.
    bridge.add({"pictures.pick", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    if (!app.pickImages) return fail("no file dialog is available to pick an image");
                    const auto picked = app.pickImages("product");
                    if (picked.empty()) return Json(nullptr);
                    auto dataUrl = app::pictureDataUrl(picked.front());
                    if (!dataUrl) return fail(dataUrl.error());
                    return Json{{"dataUrl", std::move(dataUrl).value()}};
                }});
    // A picture of the running product's start page, taken from its
    // development server so the browser's edit panel is not in it.
    bridge.add({"pictures.capture", {}, RunsOn::WorkerPool, [&app](const CallArgs& call) -> Result<Json> {
                    if (!app.capturePage) return fail("no page capture is available");
                    const auto address = app.preview.developmentAddress();
                    if (!address) return fail("the product's preview is not running");
                    auto png = app.capturePage(*address, call.cancel());
                    if (!png) return fail(png.error());
                    return Json{{"dataUrl", "data:image/png;base64," + app::base64Encoded(png.value())}};
                }});
    // The marked picture and one note per colour, in the order the colours
    // were first used (`colors[i]` goes with `notes[i]`): saved into the open
    // product's folder, then sent as a change that carries the picture.
    // Answers once the change's preflight has decided, like the change box.
    bridge.add({"pictures.send",
                {{"png", ArgType::String}, {"colors", ArgType::StringArray}, {"notes", ArgType::StringArray}},
                RunsOn::WorkerPool, [&app](const CallArgs& call) -> Result<Json> {
                    const auto colors = call.strings("colors");
                    const auto notes = call.strings("notes");
                    if (colors.size() != notes.size())
                        return fail("pictures.send needs one note per colour (" + std::to_string(colors.size()) +
                                    " colours, " + std::to_string(notes.size()) + " notes)");
                    std::vector<app::Mark> marks;
                    for (std::size_t i = 0; i < colors.size(); ++i) marks.push_back({colors[i], notes[i]});
                    const auto png = app::pngFromDataUrl(call.string("png"));
                    if (!png) return fail(png.error());
                    const auto folder = app.pipeline.get().projectDir.value_or("");
                    auto saved =
                        app::saveMarkedPicture(folder, png.value(), marks, app.preferences.get().locale);
                    if (!saved) return fail(saved.error());
                    app::IterateOptions options;
                    options.images = {saved.value().picturePath};
                    const auto outcome = startChange(app, std::move(saved).value().request, std::move(options));
                    return Json{{"outcome", enumName(outcome)}};
                }});
}

}  // namespace lumra::host
