/*
 * Supplies the heal loop with its view of the application: whether it may act, what it would act
 * on, and how to fetch metrics, start a repair and post work.
 */
#include "app/backend/live_signals.h"
#include "app/cloud/auth_mode.h"
#include "app/pipeline/pipeline_state.h"
#include "app/session/session_store.h"
#include "host/bridge/app_services.h"

namespace lumra::host {

// Designated initialisers must stay in the order in which HealLoopPorts declares its members.
app::HealLoopPorts healLoopPorts(AppServices& app) {
    return {
        .authReady = [&app] { return app::isAuthReady(app::sessionData(app.session.get())); },
        .subject =
            [&app] {
                // One snapshot serves the whole subject, so the id, the Done flag and the backend
                // answer describe the same moment. A running change preflight blocks as well, even
                // when the state alone would not.
                const auto state = app.pipeline.get();
                return app::HealSubject{state.currentProjectId, state.status == app::PipelineStatus::Done,
                                        app.flow.productHasBackend(state),
                                        app::blocksChanges(state) || app.flow.changePreflightRunning()};
            },
        .fetchMetrics = [&app](const std::string& id) { return app::fetchBackendMetrics(app.cloudContext(), id); },
        .handled = [&app](const std::string& id) { return app.handledErrors.of(id); },
        .language = [&app] { return app.preferences.get().locale; },
        .heal = [&app](const app::RepairPlan& plan, std::string_view language) {
            return app.flow.healProd(plan, language, true);
        },
        .post = [&app](std::function<void()> work) { app.background.post(std::move(work)); },
    };
}

}  // namespace lumra::host
