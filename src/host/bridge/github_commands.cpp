#include "app/github/github_names.h"
#include "app/github/github_push.h"
#include "app/product/errors/classify_error.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"
#include "host/startup/app_config.h"
#include "host/startup/cloud_address.h"
#include "platform/open_path.h"

namespace lumra::host {

namespace {

app::GitHubSettings githubSettings() {
    return {githubApiOrigin(), githubWebOrigin(), config::kGitHubCommitterEmail};
}

}  // namespace

void registerGitHubCommands(Bridge& bridge, AppServices& app) {
    // The repository name offered for the open product.
    bridge.add({"github.defaultName", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    const auto state = app.pipeline.get();
                    if (!state.projectDir) return fail("no product is open");
                    return Json{{"name", app::defaultRepositoryName(*state.projectDir)}};
                }});

    // Creates the private repository `name` with the access token and pushes
    // the open product's code into it; `onStep` hears each step by name.
    // Answers {"url"} of the repository's page, or {"error", "message"}: the
    // failure's code and its text for the user. The token lives only for this
    // call: it is neither kept nor written anywhere.
    bridge.add({"github.push",
                {{"token", ArgType::String}, {"name", ArgType::String}, {"onStep", ArgType::Channel, true}},
                RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto state = app.pipeline.get();
                    if (!state.projectDir) return fail("no product is open");
                    const auto channel = call.has("onStep") ? call.channel("onStep") : nullptr;
                    const auto onStep = [channel](app::PushStep step) {
                        if (channel) channel->send(Json{{"step", enumName(step)}});
                    };
                    const auto pushed = app::exportToGitHub(app.http, app.programs, githubSettings(), *state.projectDir,
                                                            call.string("token"), call.string("name"), onStep,
                                                            call.cancel());
                    if (pushed.ok()) return Json{{"url", pushed.value()}};
                    const auto shown = app::errorMessage(pushed.error(), app.preferences.get().locale,
                                                         app.session.get().mode);
                    return Json{{"error", pushed.error()}, {"message", shown}};
                }});

    // GitHub's page that creates an access token with the scope a push needs.
    bridge.add({"github.openTokenPage", {}, RunsOn::BridgeThread, [](const CallArgs&) -> Result<Json> {
                    return nullOrError(platform::openInBrowser(app::tokenPageUrl(githubSettings())));
                }});

    // A repository's page on GitHub, as a push answered it.
    bridge.add({"github.openRepository", {{"url", ArgType::String}}, RunsOn::BridgeThread,
                [](const CallArgs& call) -> Result<Json> {
                    const auto url = call.string("url");
                    if (!url.starts_with(githubWebOrigin() + "/"))
                        return fail("not a page of GitHub: " + url);
                    return nullOrError(platform::openInBrowser(url));
                }});
}

}  // namespace lumra::host
