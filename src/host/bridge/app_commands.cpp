/*
 * Builds the app services, starts and stops them, and registers the commands through which the
 * view reaches them. The services are wired with references and callbacks into one another: stores
 * feed the watchers through subscriptions, and slow work is posted to one background pool. The
 * session is started after construction; at closing, stop() comes first and waitForWork() after
 * it. Command handlers read or change the stores directly, or hand over to the service that owns
 * the task.
 */
#include <algorithm>

#include "app/backend/edge_functions.h"
#include "app/backend/phone_notes.h"
#include "app/product/changes/address_change.h"
#include "app/pipeline/open_saved_product.h"
#include "app/pipeline/pipeline_start.h"
#include "app/foundation/interface_language.h"
#include "app/session/session_hydration.h"
#include "app/workspace/similar_project.h"
#include "host/bridge/app_services.h"
#include "host/startup/cloud_address.h"
#include "host/startup/test_overrides.h"
#include "host/bridge/host_commands.h"
#include "host/files/open_path.h"
#include "host/toolchain/android_sdk.h"
#include "host/toolchain/read_env.h"

namespace lumra::host {

// Members are initialised in the order the struct declares them, whatever the order of this list,
// so moving a declaration can hand a service something not yet built. `database` comes first
// because the stores are built on it. `processes` is copied for each user up to `preview`, the
// last one, which may move it. `previewHost` must not be moved there, since `webEdit` still takes
// two of its callbacks. assistantPorts and healLoopPorts receive this object while it is still
// under construction; for the assistant, `webEdit` and `healLoop` do not exist yet.
AppServices::AppServices(std::unique_ptr<app::KeyValueStore> db, app::CloudService cloudService,
                         app::HostProcesses processes, app::AccountHost accountHost, app::ClaudeCodeInstaller installer,
                         app::PreviewHost previewHost)
    : database(std::move(db)),
      programs(processes),
      preferences(*database),
      usagePolicy(*database),
      projects(*database),
      cloud(std::move(cloudService)),
      session(*database),
      teardownQueue(*database),
      teardownDrain(teardownQueue, session, cloud, http),
      agent(processes, [this] { return app::agentEnvironment(app::sessionData(session.get()), cloud); }),
      accountActions(app::AccountContext{account, session, uiFlags, cloud, http, std::move(accountHost),
                                         [this](std::function<void()> work) { background.post(std::move(work)); }}),
      claudeSetup(account, std::move(installer), [processes] { return app::detectClaudeCode(processes); },
                  [] { return wallClockMillis(); }),
      handledErrors(*database),
      repairHistory(*database),
      flow(app::PipelineServices{pipeline, projects, session, cloud, http, *database, agent, processes,
                                 [this] { return preferences.get().locale; },
                                 [this] { return preferences.get().telemetryConsent; },
                                 [this](std::function<void()> work) { background.post(std::move(work)); },
                                 [] { return wallClockMillis(); }, heartbeats, handledErrors, repairHistory}),
      packaging(app::AndroidPackagingServices{
          .pipeline = pipeline,
          .agent = agent,
          .session = session,
          .host = app::AndroidHost{processes, read_env,
                                   [] { return Result<std::optional<std::string>>(detect_android_sdk()); }},
          .openFolder = [](const std::string& folder) { (void)open_path(folder); },
          .changePreflightRunning = [this] { return flow.changePreflightRunning(); },
          .nowMs = [] { return wallClockMillis(); },
      }),
      preview(app::PreviewServices{pipeline, std::move(processes), previewHost,
                                   [this] { return preferences.get().locale; },
                                   [this](std::function<void()> work) { background.post(std::move(work)); },
                                   [] { return wallClockMillis(); }}),
      hostingWatch(pipeline, session, [this](std::function<void()> work) { background.post(std::move(work)); },
                   [this] { return cloudContext(); }),
      phoneNotes(app::PhoneNotesPorts{
                     [this](const std::string& id) { return app::fetchPhoneNotes(cloudContext(), id); },
                     [this](const std::string& noteId) { app::markPhoneNoteHandled(cloudContext(), noteId); },
                     [this](const std::string& id, app::PhoneReply reply) {
                         // The context is made at the time of the call, so a reply carries the
                         // sign-in of that moment and not the one from construction.
                         app::replyToPhone(cloudContext(), id, reply);
                     },
                     [this] { return pipeline.get().status == app::PipelineStatus::Done; },
                     [this](const std::string& text, std::function<void(app::ChangeOutcome)> onOutcome) {
                         // The outcome callback travels inside the options, because the change
                         // runs later on a worker and this port returns as soon as the work is
                         // posted.
                         app::IterateOptions options;
                         options.onOutcome = std::move(onOutcome);
                         // The text is captured by value since the caller's string may be gone
                         // when the work runs. The lambda is mutable so that the options can be
                         // moved out of it.
                         background.post([this, text, options = std::move(options)]() mutable {
                             flow.iterate(text, std::move(options));
                         });
                     }},
                 steadyClock()),
      checkup(pipeline, projects, session, [this](std::function<void()> work) { background.post(std::move(work)); },
              [this] { return cloudContext(); }),
      customDomain(app::CustomDomainPorts{
                       .pipeline = pipeline,
                       .projects = projects,
                       .background = [this](std::function<void()> work) { background.post(std::move(work)); },
                       .context = [this] { return cloudContext(); },
                       .wording = [this] { return wording(); },
                       .reserved = {hostingDomain(), makerDomain()},
                       .pollInterval = domainPollOverride().value_or(app::kDomainPollInterval),
                   },
                   steadyClock()),
      statusPanel(app::StatusPanelPorts{
          .pipeline = pipeline,
          .projects = projects,
          .handled = handledErrors,
          .history = repairHistory,
          .background = [this](std::function<void()> work) { background.post(std::move(work)); },
          .health = [this](const std::string& id) { return app::fetchBackendHealth(cloudContext(), id); },
          .metrics = [this](const std::string& id) { return app::fetchBackendMetrics(cloudContext(), id); },
          .heal = [this](const app::RepairPlan& plan,
                         std::string_view language) { return flow.healProd(plan, language); },
          .language = [this] { return preferences.get().locale; },
      }),
      assistant(assistantPorts(*this), steadyClock()),
      webEdit(app::WebEditPorts{
          .pipeline = pipeline,
          .changePreflightRunning = [this] { return flow.changePreflightRunning(); },
          .acknowledge =
              [acknowledge = previewHost.acknowledgeNote](const std::string& id, app::WebEditStatus status) {
                  // The callback may be empty, and calling an empty std::function throws. Its
                  // result is dropped on purpose: a note that could not be acknowledged does not
                  // stop the change.
                  if (acknowledge) (void)acknowledge(id, std::string(enumName(status)));
              },
          .isAddressChange = [domain = hostingDomain()](
                                 const std::string& request) { return app::isAddressChangeRequest(request, domain); },
          .startChange = [this](const std::string& request) { return startChange(*this, request, {}); },
          .liveHost = [this] { return liveHost(*this); },
          .startPreview = [this] { background.post([this] { preview.startPreview(); }); },
          .openInBrowser = previewHost.openInBrowser,
      }),
      healLoop(healLoopPorts(*this), steadyClock(), healFirstCheckOverride().value_or(app::kHealFirstCheck)) {
    // The locale goes in as a callback so that a later language change is picked up; the hosting
    // domain is a value fixed at start-up.
    pipelineView.setPublishInputs({[this] { return preferences.get().locale; }, hostingDomain(), suggestedAddress});
    // Connected here and not in the view's initialiser, because the view is declared before
    // `checkup` and so is built before it.
    pipelineView.setCheckupSource(checkup.store());
    // A build the program was closed during is offered again.
    const app::ResumeSnapshot snapshot(*database);
    // The restored state is in place before the followers below subscribe. The lambda borrows the
    // local snapshot, so it relies on update() calling it before the constructor ends.
    pipeline.update([&snapshot](app::PipelineState& state) { state = app::initialPipelineState(snapshot); });
    // Which product to watch depends on the pipeline and on the token together, so both
    // subscriptions run the same computation. Signing in while a finished product is open changes
    // the session alone; with just the pipeline followed, the watcher would not hear of it.
    const auto followNotes = [this] {
        phoneNotes.watch(app::phoneNotesProduct(pipeline.get(), session.get().lumraToken));
    };
    phoneNotesFollowers.push_back(pipeline.subscribe([followNotes](const app::PipelineState&) { followNotes(); }));
    phoneNotesFollowers.push_back(session.subscribe([followNotes](const app::SessionState&) { followNotes(); }));
    assistantFollowers = followAssistantInputs(*this);
    // The id and the finished flag are passed together on each change, so the loop sees a switch
    // to another product as well as the open one leaving or reaching Done.
    healFollower = pipeline.subscribe([this](const app::PipelineState& state) {
        healLoop.pipelineChanged(state.currentProjectId, state.status == app::PipelineStatus::Done);
    });
}

// Make a new one for each request instead of keeping it: the token is read here, and a sign-in or
// sign-out afterwards does not show in a context already made.
app::BackendContext AppServices::cloudContext() const {
    return app::BackendContext{cloud, http, steadyClock(), session.get().lumraToken};
}

app::Wording AppServices::wording() const { return {preferences.get().locale, session.get().mode}; }

void AppServices::initialiseLanguage(const std::string& systemLanguage) {
    const std::string detected = app::detectLocale(*database, systemLanguage);
    // Writes when the two differ, so an unchanged language costs no write. With "en" held and "de"
    // detected, "de" is stored. A failed write is ignored, and start-up goes on with the language
    // held so far.
    if (detected != preferences.get().locale) (void)preferences.setLocale(detected);
}

void AppServices::startSession(const app::SessionCredentials& credentials) {
    const app::BackgroundRunner runner = [this](std::function<void()> work) { background.post(std::move(work)); };
    // Comes first because the queue's drain and the balance request below work with the session
    // that this call fills.
    app::hydrateSession(session, credentials, cloud, http, runner);
    runner([this] { teardownDrain.drainTeardownQueue(); });
    // The pass posted above covers what is queued at start-up; this subscription covers tokens
    // that arrive later. It is kept in a member so that it outlives this call and stop() can end
    // it.
    drainOnSignIn = app::drainTeardownQueueOnSignIn(session, teardownDrain, runner);
    accountActions.watch();
    runner([this] { accountActions.refreshBalance(); });
}

void AppServices::stop() {
    // The pool goes first, since the parts stopped below post their work to it.
    background.stop();
    // A follower is dropped before the part it feeds is stopped. In the other order, a pipeline
    // change in between could still reach a loop that has already been stopped.
    healFollower.reset();
    healLoop.stop();
    phoneNotesFollowers.clear();
    // Follows the clearing of the followers for the same reason: one still subscribed could set a
    // product to watch again right after this call.
    phoneNotes.watch(std::nullopt);
    checkup.stop();
    customDomain.stop();
    statusPanel.stop();
    assistantFollowers.clear();
    assistant.close();
    webEdit.stopWatching();
    // By now the followers of the pipeline held here are gone, so state changes made while the run
    // shuts down do not reach the watchers.
    flow.shutdown();
    packaging.shutdown();
    preview.shutdown();
    drainOnSignIn.reset();
    accountActions.stopWatching();
    claudeSetup.cancelInstall();
    // Comes last so that requests still under way after the steps above are cut off too, and
    // workers blocked on them can finish.
    http.cancelAll();
}

// Call after stop(); before it, newly posted work could keep the pool from becoming idle within
// the limit.
bool AppServices::waitForWork(std::chrono::milliseconds limit) { return background.waitUntilIdle(limit); }

void registerAppCommands(Bridge& bridge, AppServices& app) {
    // Gives the view the current content of one store by name. "projects" and "pipeline" answer
    // from the list and view objects, which hold what the view may receive, and not from the
    // registry and the pipeline store behind them. A new store needs its own branch here,
    // otherwise its name ends in the failure at the bottom.
    bridge.add({"store.snapshot", {{"name", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto name = call.string("name");
                    if (name == "preferences") return app.preferences.snapshot();
                    if (name == "uiFlags") return app.uiFlags.snapshot();
                    if (name == "aup") return app.usagePolicy.snapshot();
                    if (name == "session") return app.session.snapshot();
                    if (name == "projects") return app.projectList.snapshot();
                    if (name == "pipeline") return app.pipelineView.snapshot();
                    if (name == "account") return app.account.snapshot();
                    if (name == "phoneNotes") return app.phoneNotes.store().snapshot();
                    if (name == "checkup") return app.checkup.store().snapshot();
                    if (name == "customDomain") return app.customDomain.store().snapshot();
                    if (name == "statusPanel") return app.statusPanel.store().snapshot();
                    if (name == "assistant") return app.assistant.store().snapshot();
                    if (name == "webEdit") return app.webEdit.store().snapshot();
                    return fail("unknown store '" + name + "'");
                }});

    auto& preferences = app.preferences;
    // The preference setters take the value as sent; what the store reports back becomes the
    // command's answer, so a refused or failed change reaches the view as an error.
    bridge.add({"preferences.setTheme", {{"theme", ArgType::String}}, RunsOn::BridgeThread,
                [&preferences](const CallArgs& call) { return nullOrError(preferences.setTheme(call.string("theme"))); }});
    bridge.add({"preferences.setFontSize", {{"fontSize", ArgType::String}}, RunsOn::BridgeThread,
                [&preferences](const CallArgs& call) { return nullOrError(preferences.setFontSize(call.string("fontSize"))); }});
    bridge.add({"preferences.setLocale", {{"locale", ArgType::String}}, RunsOn::BridgeThread,
                [&preferences](const CallArgs& call) { return nullOrError(preferences.setLocale(call.string("locale"))); }});
    bridge.add({"preferences.setTelemetryConsent", {{"consent", ArgType::Boolean}}, RunsOn::BridgeThread,
                [&preferences](const CallArgs& call) {
                    // The pipeline asks for the consent through a callback, so a change made here
                    // counts from the next time it asks, without a restart.
                    return nullOrError(preferences.setTelemetryConsent(call.boolean("consent")));
                }});

    auto& policy = app.usagePolicy;
    bridge.add({"aup.accept", {}, RunsOn::BridgeThread, [&policy](const CallArgs&) { return nullOrError(policy.accept()); }});

    bridge.add({"projects.findSimilar", {{"idea", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto match = app::findSimilarProject(call.string("idea"), app.projects.get().projects);
                    // Finding nothing similar is a normal answer, null, and not a failure.
                    if (!match) return Json(nullptr);
                    return Json{{"id", match->id}, {"idea", match->idea}, {"score", match->score}};
                }});
    // Answers {"removed": ...} once the user has answered every question; the
    // conversation waits on the user, so it runs on the worker pool.
    bridge.add({"projects.remove", {{"id", ArgType::String}}, RunsOn::WorkerPool,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto id = call.string("id");
                    const auto record = app.projects.find(id);
                    // An unknown id fails here, before the user is asked anything.
                    if (!record.ok()) return fail(record.error());
                    // The confirmer is empty until the shell sets it. Without one the removal is
                    // refused, so no product is deleted unasked.
                    if (!app.confirmRemoval)
                        return fail("cannot remove product '" + id + "': no dialog is available to confirm it");
                    // The teardown queue is the one startSession() drains, so an entry left in it
                    // is taken up again at the next start or sign-in.
                    const app::RemovalContext context{app.projects, app.session, app.teardownQueue, app.cloud,
                                                      app.http};
                    return Json{{"removed", app::removeProduct(record.value(), context, app.confirmRemoval)}};
                }});

    // These flags live in a store built without the database, unlike the preferences. The setters
    // give no result to pass on, so the handlers answer null.
    auto& flags = app.uiFlags;
    bridge.add({"uiFlags.setAccountOpen", {{"open", ArgType::Boolean}}, RunsOn::BridgeThread,
                [&flags](const CallArgs& call) -> Result<Json> {
                    flags.setAccountOpen(call.boolean("open"));
                    return Json(nullptr);
                }});
    bridge.add({"uiFlags.setDiscoverOpen", {{"open", ArgType::Boolean}}, RunsOn::BridgeThread,
                [&flags](const CallArgs& call) -> Result<Json> {
                    flags.setDiscoverOpen(call.boolean("open"));
                    return Json(nullptr);
                }});
    bridge.add({"uiFlags.openSupport", {{"seen", ArgType::String, true}, {"anchor", ArgType::String, true}},
                RunsOn::BridgeThread, [&flags](const CallArgs& call) -> Result<Json> {
                    // Both arguments may be missing, and they are treated differently: an absent
                    // `seen` stays absent, while an absent `anchor` becomes an empty string. A
                    // call with neither passes no value and "".
                    flags.openSupport(call.optionalString("seen"), call.optionalString("anchor").value_or(""));
                    return Json(nullptr);
                }});
    bridge.add({"uiFlags.closeSupport", {}, RunsOn::BridgeThread, [&flags](const CallArgs&) -> Result<Json> {
                    flags.closeSupport();
                    return Json(nullptr);
                }});

    bridge.add({"pipeline.openSavedProduct", {{"id", ArgType::String}}, RunsOn::BridgeThread,
                [&app](const CallArgs& call) -> Result<Json> {
                    const auto id = call.string("id");
                    const auto record = app.projects.find(id);
                    if (!record.ok()) return fail(record.error());
                    // The handler answers as soon as this returns and does not wait for work
                    // posted to the pool. The runner and the scan of the folder for secret names
                    // are passed in as callbacks, and the product is opened in the pipeline store,
                    // where the view sees the outcome.
                    app::openSavedProduct(
                        app.pipeline, record.value(),
                        [&app](std::function<void()> work) { app.background.post(std::move(work)); },
                        [](const std::string& folder) { return app::scanRequiredSecretNames(folder); });
                    return Json(nullptr);
                }});
    // The other command groups register themselves on the same bridge and services. A group not
    // called here is unknown to the bridge, and its commands cannot be reached from the view.
    registerPipelineCommands(bridge, app);
    registerPreviewCommands(bridge, app);
    registerPublishCommands(bridge, app);
    registerProductServicesCommands(bridge, app);
    registerDataExportCommands(bridge, app);
    registerSourceCommands(bridge, app);
    registerGitHubCommands(bridge, app);
    registerAssetCommands(bridge, app);
    registerAccountCommands(bridge, app);
    registerCheckupCommands(bridge, app);
    registerDomainCommands(bridge, app);
    registerStatusPanelCommands(bridge, app);
    registerPictureCommands(bridge, app);
    registerAssistantCommands(bridge, app);
    registerWebEditCommands(bridge, app);
    registerNativeCommands(bridge, app);
}

}  // namespace lumra::host
