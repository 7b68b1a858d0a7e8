#pragma once

#include <chrono>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "app/account/account_actions.h"
#include "app/account/account_host.h"
#include "app/account/account_store.h"
#include "app/account/claude_setup.h"
#include "app/account/usage_policy_store.h"
#include "app/agent/agent_runner.h"
#include "app/backend/backend_context.h"
#include "app/product/checkup/checkup_watch.h"
#include "app/product/domain/custom_domain_watch.h"
#include "app/product/changes/phone_notes_product.h"
#include "app/product/changes/phone_notes_watcher.h"
#include "app/product/heal/heal_loop.h"
#include "app/product/heal/repair_history.h"
#include "app/product/health/handled_errors.h"
#include "app/product/assistant/help_assistant.h"
#include "app/product/checkup/checkup_result.h"
#include "app/product/status_panel/status_panel.h"
#include "app/pipeline/flow/android_packaging.h"
#include "app/pipeline/flow/hosting_watch.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/screen/pipeline_view.h"
#include "app/product/preview/preview_runner.h"
#include "app/product/webedit/web_edit_notes.h"
#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/foundation/key_value_store.h"
#include "app/foundation/preferences_store.h"
#include "app/foundation/subscription.h"
#include "app/foundation/ui_flags_store.h"
#include "app/session/session_credentials.h"
#include "app/session/session_store.h"
#include "app/session/teardown_drain.h"
#include "app/session/teardown_queue.h"
#include "app/workspace/product_removal.h"
#include "app/workspace/project_list.h"
#include "app/workspace/project_registry.h"
#include "host/bridge/worker_pool.h"

namespace lumra::host {

// The app layer's state as the bridge serves it: the database, the stores
// built on it and the cloud client. Lives as long as the application.
struct AppServices {
    // `processes` runs the agent and the other programs of product work;
    // `accountHost` and `installer` are the vault, the browser and the
    // Claude Code installer the account works with; `previewHost` the edit
    // server and the browser of the product's preview.
    AppServices(std::unique_ptr<app::KeyValueStore> db, app::CloudService cloudService, app::HostProcesses processes,
                app::AccountHost accountHost, app::ClaudeCodeInstaller installer, app::PreviewHost previewHost);

    std::unique_ptr<app::KeyValueStore> database;
    // The programs the app layer runs outside any run of the pipeline (git
    // for an export to GitHub).
    app::HostProcesses programs;
    app::PreferencesStore preferences;
    app::UiFlagsStore uiFlags;
    app::UsagePolicyStore usagePolicy;
    app::ProjectRegistry projects;
    app::ProjectListView projectList{projects};  // what the view receives of the registry
    app::CloudService cloud;
    app::HttpClient http;
    app::SessionStore session;
    app::TeardownQueue teardownQueue;
    app::TeardownDrain teardownDrain;
    app::PipelineStore pipeline;
    // What the view receives of the pipeline: its state and the product screen.
    app::PipelineView pipelineView{pipeline, projects, session};
    app::AgentRunner agent;
    // The app layer's own work (cloud requests, the pipeline's runs). Declared
    // before everything that posts to it, so it is still there while they go.
    WorkerPool background{"app background work"};
    app::Subscription drainOnSignIn;
    app::AccountStore account;
    app::AccountActions accountActions;
    app::ClaudeSetup claudeSetup;
    // Asks the questions of a product's removal; the shell sets it to its
    // native dialog. Called on a worker thread.
    app::RemovalConfirmer confirmRemoval;
    // Lets the user pick image files for a kind ("reference", "brand",
    // "product"); the shell sets it to its native dialog. Called on a worker
    // thread.
    std::function<std::vector<std::string>(const std::string& kind)> pickImages;
    // A PNG picture of the web page at an address, loaded where the user does
    // not see it; the shell sets it. Called on a worker thread; the stop
    // token ends the wait when the application closes.
    std::function<Result<std::string>(const std::string& address, std::stop_token cancel)> capturePage;
    // The backends' heartbeats, one set of pending ones for the program.
    app::BackendHeartbeats heartbeats;
    // The live errors already repaired or declined, per product.
    app::HandledErrors handledErrors;
    // The repairs that ran, per product, one writer for the program.
    app::RepairHistory repairHistory;
    // The build pipeline's actions; built from everything above.
    app::PipelineFlow flow;
    // The open product's Android package, made by the agent.
    app::AndroidPackaging packaging;
    // The product's local preview.
    app::PreviewRunner preview;
    // The published product's hosting subscription, read while it is open.
    app::HostingStatusWatch hostingWatch;
    // The notes the user sends from the phone about the open, finished
    // product, watched while the user is signed in.
    app::PhoneNotesWatcher phoneNotes;
    std::vector<app::Subscription> phoneNotesFollowers;
    // The cloud checkup of the open, published product (the "checkup" store).
    app::CheckupWatch checkup;
    // The custom-domain dialog of the open product (the "customDomain"
    // store), polling while its domain awaits the DNS records.
    app::CustomDomainWatch customDomain;
    // The product health panel of the open product with a backend (the
    // "statusPanel" store).
    app::StatusPanel statusPanel;
    // The help assistant, told again whenever what it reads changes.
    app::HelpAssistant assistant;
    std::vector<app::Subscription> assistantFollowers;
    // The notes sent from the browser's edit panel, and opening the product
    // there.
    app::WebEditNotes webEdit;
    // Repairs the open product's recurring live errors on its own while the
    // window lives; started once the window is shown.
    app::HealLoop healLoop;
    app::Subscription healFollower;

    // The interface language at start-up from the record and the system's
    // language; a detected language wins over the one the preferences hold.
    void initialiseLanguage(const std::string& systemLanguage);

    // Reads the stored credentials into the session, then, in the
    // background, fetches the cloud configuration and works through the
    // teardown queue; the queue is worked through again whenever a token
    // arrives, and the balance follows the sign-in and the account panel.
    void startSession(const app::SessionCredentials& credentials);

    // When the application closes, first: nothing new starts (drains on
    // sign-in, pool tasks), and what runs is asked to stop: requests under
    // way, the installation, the pipeline's run, the preview. Does not wait.
    void stop();
    // Then, once the children the work waits on have been ended: waits at
    // most `limit` for the background work to end; false when some still
    // runs, and these objects must then stay in place.
    bool waitForWork(std::chrono::milliseconds limit);

    // What a request about a product's backend needs, for work that belongs
    // to no run.
    app::BackendContext cloudContext() const;
    // Whom a failure shown to the user is worded for: the interface language
    // and the sign-in mode of the moment.
    app::Wording wording() const;
};

// The address suggested for the open product's first publish, from its
// built page's title or its idea.
std::string suggestedAddress(const app::PipelineState& state);

// What the help assistant reaches: the product's situation, the agent and the
// app's background work.
app::AssistantPorts assistantPorts(AppServices& app);
// Keeps the assistant's Help button and suggestions current with the
// pipeline, the registry and the sign-in.
std::vector<app::Subscription> followAssistantInputs(AppServices& app);

// What the automatic repair of live errors reaches: the sign-in, the open
// product, its metrics and handled errors, and the pipeline's repair, run on
// the app's workers.
app::HealLoopPorts healLoopPorts(AppServices& app);

// Starts a change request on the app's workers and answers its outcome once
// the preflight has decided (an error when it never does).
app::ChangeOutcome startChange(AppServices& app, std::string request, app::IterateOptions options);

// The open product's live host name, empty while it is not published.
std::string liveHost(AppServices& app);

}  // namespace lumra::host
