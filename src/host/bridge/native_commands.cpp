/*
 * Gives the view its commands for building an Android package, cancelling that build, opening the
 * folder of the result and reaching two outside pages. Both package commands share one path: the
 * language is settled and checked on the bridge thread, then the build is posted to the app's
 * workers and the call answers null at once. That answer therefore says nothing about how the
 * build ended; the folder command later reads the resulting path from the pipeline state.
 */
#include <filesystem>

#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "host/files/open_path.h"
#include "host/startup/app_config.h"
#include "platform/open_path.h"

namespace lumra::host {

namespace {

// The request's language: the one asked for, else the interface's.
Result<std::string> languageOf(const CallArgs& call, AppServices& app) {
    // A missing language is no error, and the stored locale is passed on without the tr/en check
    // below, which covers just the caller's own value.
    if (!call.has("language")) return app.preferences.get().locale;
    const auto language = call.string("language");
    if (language != "tr" && language != "en") return Error{"argument 'language' must be tr or en"};
    return language;
}

Result<Json> startPackaging(AppServices& app, const CallArgs& call, app::AndroidArtifact artifact) {
    const auto language = languageOf(call, app);
    if (!language) return Error{language.error()};
    const bool tryAnyway = call.has("tryAnyway") && call.boolean("tryAnyway");
    // A package takes minutes: it runs on the app's workers and the view
    // follows it through the "pipeline" store.
    app.background.post([&app, artifact, language = language.value(), tryAnyway] {
        // The language and the flag are captured by value because the request's arguments may be
        // gone when a worker gets here; `app` is a reference and has to outlive the job.
        app.packaging.package(artifact, language, tryAnyway);
    });
    return Json(nullptr);
}

}  // namespace

void registerNativeCommands(Bridge& bridge, AppServices& app) {
    const std::vector<ArgSpec> packageArgs{{"language", ArgType::String, true}, {"tryAnyway", ArgType::Boolean, true}};
    bridge.add({"native.packageApk", packageArgs, RunsOn::BridgeThread, [&app](const CallArgs& call) {
                    return startPackaging(app, call, app::AndroidArtifact::Apk);
                }});
    bridge.add({"native.packageAab", packageArgs, RunsOn::BridgeThread, [&app](const CallArgs& call) {
                    return startPackaging(app, call, app::AndroidArtifact::Aab);
                }});
    bridge.add({"native.cancel", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    app.packaging.cancel();
                    return Json(nullptr);
                }});
    // The folder of the package the last request made.
    bridge.add({"native.openFolder", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    const auto state = app.pipeline.get();
                    // The reference points into the local `state` copy, so it stays valid until
                    // the handler returns.
                    const auto& file =
                        state.nativeArtifact == app::AndroidArtifact::Aab ? state.nativeAabPath : state.nativeApkPath;
                    if (!file) return fail("no Android package was made");
                    return nullOrError(open_path(std::filesystem::path(*file).parent_path().string()));
                }});
    bridge.add({"native.openStudioPage", {}, RunsOn::BridgeThread, [](const CallArgs&) -> Result<Json> {
                    return nullOrError(platform::openInBrowser(config::kAndroidStudioUrl));
                }});
    bridge.add({"native.links", {}, RunsOn::BridgeThread, [](const CallArgs&) -> Result<Json> {
                    return Json{{"androidStudio", config::kAndroidStudioUrl}, {"playConsole", config::kPlayConsoleUrl}};
                }});
}

}  // namespace lumra::host
