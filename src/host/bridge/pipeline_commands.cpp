/*
 * Turns the view's pipeline requests into calls on the build flow and shapes what its screens ask
 * for into JSON. Short setters run directly on the bridge thread, long steps are posted to the
 * background workers and answer null at once, and commands that wait for the user, the network or
 * a preflight run on the worker pool. A change sits between these: startChange posts the work but
 * holds its caller until the preflight outcome arrives through a promise. Arguments that name a
 * choice are checked against the enum's name table before the flow sees them.
 */
#include <future>

#include "app/prompts/catalogue.h"
#include "app/product/changes/address_change.h"
#include "app/product/screen/product_header.h"
#include "app/cloud/url_encoding.h"
#include "host/startup/app_config.h"
#include "host/startup/cloud_address.h"
#include "app/cloud/connection_test.h"
#include "app/product/errors/classify_error.h"
#include "app/product/errors/error_kind.h"
#include "app/pipeline/error_choices.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

namespace {

// The long actions run on the app's own workers so the call answers at once;
// the view follows them through the "pipeline" store.
Result<Json> startInBackground(AppServices& app, std::function<void()> work) {
    // The work runs after the bridge call has returned, so it must own copies of the arguments it
    // needs. It may refer to `app`, which has to outlive the workers. The null answer means
    // queued, not done; whatever the work runs into has to reach the view another way.
    app.background.post(std::move(work));
    return Json(nullptr);
}

// Builds the catalogue in the given language. The capabilities and limits depend on that language,
// while the project types are the enum's fixed names in table order, the same texts that
// pipeline.setProjectType accepts.
Json catalogueJson(std::string_view language) {
    Json capabilities = Json::array();
    for (const auto& capability : app::capabilities(language))
        capabilities.push_back({{"title", capability.title}, {"body", capability.description}});
    Json projectTypes = Json::array();
    for (const auto& [type, name] : EnumNames<app::ProjectType>::table) projectTypes.push_back(name);
    return {{"capabilities", std::move(capabilities)},
            {"limits", app::architectureLimits(language)},
            {"projectTypes", std::move(projectTypes)}};
}

// A choice the view names by its text: the value, or an error that says
// which texts the argument takes.
template <NamedEnum E>
Result<E> choiceArgument(const CallArgs& call, const std::string& name) {
    const auto text = call.string(name);
    if (const auto value = enumFromName<E>(text)) return *value;
    // The list comes from the same table the look-up uses, so the message cannot drift from what
    // is accepted. The opening quote goes in alone for the first name and after a comma for later
    // ones: names a and b give "a", "b".
    std::string allowed;
    for (const auto& [value, known] : EnumNames<E>::table)
        allowed += (allowed.empty() ? "\"" : ", \"") + std::string(known) + "\"";
    return fail("argument '" + name + "' must be one of " + allowed + ", not '" + text + "'");
}

// The preflight of a change asks the cloud service and starts two short
// programs, each bounded on its own; this only keeps a caller from waiting
// forever on a change that never got to its preflight (the program closing).
constexpr std::chrono::seconds kPreflightLimit{120};

}  // namespace

// Gives the host of the open product's live address, or an empty string when there is none. The
// stored project record is a second source beside the pipeline state; with no open product, or
// when the look-up fails, a null record is passed and the state alone decides.
std::string liveHost(AppServices& app) {
    const auto state = app.pipeline.get();
    std::optional<app::ProjectRecord> record;
    if (state.currentProjectId)
        if (auto found = app.projects.find(*state.currentProjectId); found.ok()) record = std::move(found).value();
    const auto address = app::liveAddress(state, record ? &*record : nullptr);
    return address ? app::hostOfUrl(*address) : "";
}

// Posts a change to the background workers and blocks the caller until its outcome is reported or
// the limit passes, so it belongs on a worker thread and not on the bridge thread. An onOutcome
// handler already set in `options` is replaced by the one that fulfils the promise.
app::ChangeOutcome startChange(AppServices& app, std::string request, app::IterateOptions options) {
    // Shared ownership keeps the promise alive for an outcome that arrives after the wait below
    // has given up and this function has returned.
    auto decided = std::make_shared<std::promise<app::ChangeOutcome>>();
    auto outcome = decided->get_future();
    // A promise takes one value and a second set_value throws, so the flow must report a single
    // outcome for each change.
    options.onOutcome = [decided](app::ChangeOutcome value) { decided->set_value(value); };
    // The lambda is mutable so that the captured request and options can be moved into the flow;
    // it is good for one run.
    app.background.post([&app, request = std::move(request), options = std::move(options)]() mutable {
        app.flow.iterate(std::move(request), std::move(options));
    });
    // Running out of time cancels nothing: after 120 seconds the caller gets Error, while the
    // posted change stays queued or running and may still go on to succeed.
    if (outcome.wait_for(kPreflightLimit) != std::future_status::ready) return app::ChangeOutcome::Error;
    return outcome.get();
}

void registerPipelineCommands(Bridge& bridge, AppServices& app) {
    // The handlers below capture this reference by reference, which binds them to `app.flow`
    // itself and not to a local, so they stay valid after registration returns.
    auto& flow = app.flow;
    // Wraps an action that has no result and cannot refuse its input as a bridge-thread command
    // answering null. The helper's reference to the bridge is used just during registration; each
    // handler owns its action, moved in.
    const auto simple = [&bridge](std::string name, std::vector<ArgSpec> args,
                                  std::function<void(const CallArgs&)> action) {
        bridge.add({std::move(name), std::move(args), RunsOn::BridgeThread,
                    [action = std::move(action)](const CallArgs& call) -> Result<Json> {
                        action(call);
                        return Json(nullptr);
                    }});
    };
    simple("pipeline.setIdea", {{"idea", ArgType::String}}, [&flow](const CallArgs& c) { flow.setIdea(c.string("idea")); });
    bridge.add({"pipeline.setProjectType", {{"projectType", ArgType::String, true}}, RunsOn::BridgeThread,
                [&flow](const CallArgs& call) -> Result<Json> {
                    // Leaving the argument out clears the chosen type. A text that is present but
                    // unknown is refused instead, and the earlier choice stays as it was.
                    if (!call.has("projectType")) {
                        flow.setProjectType(std::nullopt);
                        return Json(nullptr);
                    }
                    auto type = choiceArgument<app::ProjectType>(call, "projectType");
                    if (!type) return fail(type.error());
                    flow.setProjectType(type.value());
                    return Json(nullptr);
                }});
    simple("pipeline.setReferenceUrl", {{"url", ArgType::String}},
           [&flow](const CallArgs& c) { flow.setReferenceUrl(c.string("url")); });
    simple("pipeline.setReferenceImages", {{"images", ArgType::StringArray}},
           [&flow](const CallArgs& c) { flow.setReferenceImages(c.strings("images")); });
    simple("pipeline.setBrandImages", {{"images", ArgType::StringArray}},
           [&flow](const CallArgs& c) { flow.setBrandImages(c.strings("images")); });
    bridge.add({"pipeline.setBuildQuality", {{"quality", ArgType::String}}, RunsOn::BridgeThread,
                [&flow](const CallArgs& call) -> Result<Json> {
                    auto quality = choiceArgument<app::BuildQuality>(call, "quality");
                    if (!quality) return fail(quality.error());
                    flow.setBuildQuality(quality.value());
                    return Json(nullptr);
                }});
    bridge.add({"pipeline.selectProductTab", {{"tab", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) -> Result<Json> {
                    auto tab = choiceArgument<app::ProductTab>(call, "tab");
                    if (!tab) return fail(tab.error());
                    app.pipelineView.selectTab(tab.value());
                    return Json(nullptr);
                }});
    simple("pipeline.dismissSimilarPrompt", {}, [&flow](const CallArgs&) { flow.dismissSimilarPrompt(); });
    simple("pipeline.cancelBuild", {}, [&flow](const CallArgs&) { flow.cancelBuild(); });
    simple("pipeline.reset", {}, [&flow](const CallArgs&) { flow.reset(); });

    bridge.add({"pipeline.startSpec", {{"skipSimilar", ArgType::Boolean}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) {
                    // The flag is read here, on the bridge thread, and travels by value; reading
                    // it inside the posted work would touch `call` after the request is over.
                    return startInBackground(app, [&app, skip = call.boolean("skipSimilar")] { app.flow.startSpec(skip); });
                }});
    bridge.add({"pipeline.confirmBuild", {{"remote", ArgType::Boolean, true}}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return startInBackground(app, [&app] { app.flow.confirmBuild(false); }); }});
    bridge.add({"pipeline.resume", {{"lane", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) -> Result<Json> {
                    auto lane = choiceArgument<app::PhaseMode>(call, "lane");
                    if (!lane) return fail(lane.error());
                    // The Iterate lane picks up an interrupted change. The other lanes go through
                    // confirmBuild, the same entry that pipeline.confirmBuild uses.
                    if (lane.value() == app::PhaseMode::Iterate)
                        return startInBackground(app, [&app] { app.flow.resumeIterate(); });
                    return startInBackground(app, [&app] { app.flow.confirmBuild(false); });
                }});
    // Whether a change asks for something the product's code cannot do: move
    // its published address. The view then asks before it sends the change.
    bridge.add({"pipeline.changeGuard", {{"text", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) -> Result<Json> {
                    // The host is sent whether or not the text asks for an address change, and is
                    // an empty string when the product has no live address.
                    return Json{{"addressChange", app::isAddressChangeRequest(call.string("text"), hostingDomain())},
                                {"host", liveHost(app)}};
                }});
    // Answers as soon as the change's preflight has decided; the change goes
    // on in the background and shows in the "pipeline" store.
    bridge.add({"pipeline.iterate", {{"text", ArgType::String}}, RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    // Empty options mean a plain change; pictures.send uses the same startChange
                    // with an image attached.
                    return Json{{"outcome", enumName(startChange(app, call.string("text"), {}))}};
                }});
    // The phone notes' buttons. Applying answers once the change's preflight
    // has decided, like a change typed in the box.
    bridge.add({"phoneNotes.apply", {{"id", ArgType::String}}, RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    // The same promise hand-over as in startChange, but apply is called directly
                    // on this worker. The time limit therefore starts counting once apply has
                    // returned, and a late outcome still finds its promise alive through the
                    // captured pointer.
                    auto decided = std::make_shared<std::promise<app::ChangeOutcome>>();
                    auto outcome = decided->get_future();
                    app.phoneNotes.apply(call.string("id"),
                                         [decided](app::ChangeOutcome value) { decided->set_value(value); });
                    if (outcome.wait_for(kPreflightLimit) != std::future_status::ready)
                        return Json{{"outcome", enumName(app::ChangeOutcome::Error)}};
                    return Json{{"outcome", enumName(outcome.get())}};
                }});
    bridge.add({"phoneNotes.dismiss", {{"id", ArgType::String}}, RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    app.phoneNotes.dismiss(call.string("id"));
                    return Json(nullptr);
                }});
    bridge.add({"pipeline.reportBug", {{"text", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) {
                    return startInBackground(app, [&app, text = call.string("text")] { app.flow.reportBug(text); });
                }});
    // This command and the next make the same call and pass no tool name, so which tool is tried
    // again is up to the flow.
    bridge.add({"pipeline.retryFromNoClaude", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return startInBackground(app, [&app] { app.flow.retryMissingTool(); }); }});
    bridge.add({"pipeline.retryFromNoNode", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) { return startInBackground(app, [&app] { app.flow.retryMissingTool(); }); }});
    // The native picker waits for the user, so this runs on a worker.
    bridge.add({"pipeline.pickImages", {{"kind", ArgType::String}}, RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    // The kind and the dialog's presence are both checked before the dialog opens,
                    // so a user is never asked to pick images that could not be filed. The kind's
                    // name also goes to the picker, to tell it which list the images are for.
                    const auto list = choiceArgument<app::ImageList>(call, "kind");
                    if (!list) return fail(list.error());
                    if (!app.pickImages) return fail("no file dialog is available to pick images");
                    app.flow.addImages(list.value(), app.pickImages(std::string(enumName(list.value()))));
                    return Json(nullptr);
                }});

    // The error screen of the pipeline's failed step: the message in plain
    // words and the ways on from here.
    bridge.add({"pipeline.errorScreen", {}, RunsOn::BridgeThread, [&app](const CallArgs&) -> Result<Json> {
                    // One copy of the state feeds both the classification and the choices, so the
                    // message and the buttons describe the same failure even if the pipeline moves
                    // on meanwhile.
                    const auto state = app.pipeline.get();
                    // The raw error text is sorted into a kind, with the locale and the session's
                    // mode taken into account; a state without an error is classified as an empty
                    // text. The kind then drives the support anchor and the ways on.
                    const auto classified = app::classifyError(state.error.value_or(""), app.preferences.get().locale,
                                                               app.session.get().mode);
                    const auto choices = app::errorChoices(state, classified.kind);
                    return Json{{"message", classified.message},
                                {"kind", app::errorKindName(classified.kind)},
                                {"anchor", app::supportAnchor(classified.kind)},
                                {"heading", choices.heading},
                                {"resumeLane", app::orNull(choices.resumeLane)},
                                {"backToProduct", app::orNull(choices.backToProduct)},
                                {"hint", choices.hint ? Json(*choices.hint) : Json(nullptr)},
                                {"resetLabel", choices.resetLabel},
                                {"testConnection", choices.testConnection}};
                }});
    // The locale is read at each call and not at registration, so a changed interface language
    // shows in the next answer.
    bridge.add({"app.catalogue", {}, RunsOn::BridgeThread,
                [&app](const CallArgs&) -> Result<Json> { return catalogueJson(app.preferences.get().locale); }});
    // Waits up to the test's own time bounds (about 17 s at the most).
    bridge.add({"cloud.testConnection", {}, RunsOn::WorkerPool, [&app](const CallArgs&) -> Result<Json> {
                    const auto result = app::testConnection(app.cloud, app.http);
                    // The problem is dereferenced just on failure, so a result that is not ok must
                    // carry one. A failed test is still a normal answer, with the problem's name
                    // as the outcome, not a bridge error.
                    const std::string outcome =
                        result.ok ? "ok" : std::string(app::connectionProblemName(*result.problem));
                    return Json{{"outcome", outcome}, {"host", app.cloud.host()}};
                }});
}

}  // namespace lumra::host
