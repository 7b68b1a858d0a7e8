/*
 * Joins the assistant to the rest of the application. The ports let it read the current situation,
 * run the agent and post background work; the followers refresh it when one of the stores they
 * watch changes; the commands let the view drive it. The lambdas hold references into AppServices
 * and copy nothing, so that object has to outlive the ports, the subscriptions and the bridge's
 * commands.
 */
#include "app/session/session_store.h"
#include "host/bridge/app_services.h"
#include "host/bridge/host_commands.h"

namespace lumra::host {

app::AssistantPorts assistantPorts(AppServices& app) {
    return {[&app] {
                const auto state = app.pipeline.get();
                std::optional<app::ProjectRecord> record;
                if (state.currentProjectId) {
                    if (auto found = app.projects.find(*state.currentProjectId); found.ok())
                        record = std::move(found.value());
                }
                // The checkup store may still hold the product open before.
                const auto checked = app.checkup.store().get();
                // A result counts only when it belongs to the open product: with a result for "a"
                // and "b" now open, the assistant gets nullopt instead of the findings for "a".
                const auto checkup =
                    checked.projectId == state.currentProjectId ? checked.result : std::nullopt;
                // The record goes in as a pointer to a local, valid only during this call. It is
                // null when no product is open or the registry lookup failed, and the situation is
                // still built.
                return app::assistantSituation(state, record ? &*record : nullptr, app::sessionData(app.session.get()),
                                               checkup, app.preferences.get().locale);
            },
            [&app](const app::AgentRunOptions& options) { return app.agent.runOnce(options); },
            [&app](std::function<void()> work) { app.background.post(std::move(work)); }};
}

// The callbacks refer to app.assistant directly, so the returned subscriptions must not outlive
// it.
std::vector<app::Subscription> followAssistantInputs(AppServices& app) {
    auto& assistant = app.assistant;
    std::vector<app::Subscription> followers;
    followers.push_back(app.pipeline.subscribe([&assistant](const app::PipelineState&) { assistant.refresh(); }));
    followers.push_back(app.projects.subscribe([&assistant](const app::ProjectRegistryState&) { assistant.refresh(); }));
    followers.push_back(app.session.subscribe([&assistant](const app::SessionState&) { assistant.refresh(); }));
    followers.push_back(app.checkup.store().subscribe([&assistant](const app::CheckupState&) { assistant.refresh(); }));
    // Subscribing comes first, then one refresh by hand: the assistant starts from the present
    // state without waiting for a first change.
    assistant.refresh();
    return followers;
}

void registerAssistantCommands(Bridge& bridge, AppServices& app) {
    auto& assistant = app.assistant;
    bridge.add({"assistant.open", {}, RunsOn::BridgeThread, [&assistant](const CallArgs&) -> Result<Json> {
                    assistant.open();
                    return Json(nullptr);
                }});
    bridge.add({"assistant.close", {}, RunsOn::BridgeThread, [&assistant](const CallArgs&) -> Result<Json> {
                    assistant.close();
                    return Json(nullptr);
                }});
    bridge.add({"assistant.clear", {}, RunsOn::BridgeThread, [&assistant](const CallArgs&) -> Result<Json> {
                    assistant.clear();
                    return Json(nullptr);
                }});
    // Answers at once; the answer arrives in the "assistant" store.
    bridge.add({"assistant.ask", {{"question", ArgType::String}}, RunsOn::BridgeThread,
                [&assistant](const CallArgs& call) -> Result<Json> {
                    assistant.ask(call.string("question"));
                    return Json(nullptr);
                }});
}

}  // namespace lumra::host
