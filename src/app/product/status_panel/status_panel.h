#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/live_signals.h"
#include "app/foundation/store.h"
#include "app/foundation/subscription.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/heal/repair_history.h"
#include "app/product/health/handled_errors.h"
#include "app/product/health/repair_plan.h"
#include "app/product/status_panel/panel_content.h"
#include "app/session/background_runner.h"
#include "app/workspace/project_registry.h"
#include "common/result.h"

namespace lumra::app {

// The product health panel of the open product.
struct StatusPanelState {
    std::optional<std::string> projectId;  // not for the view
    // The open product keeps data in a backend (its pipeline or its record
    // says so): only then is there anything to show.
    bool shown = false;
    bool loading = false;
    bool failed = false;  // the metrics could not be loaded
    std::optional<HealthLine> health;
    std::optional<RepairLine> lastRepair;
    std::vector<PastRepair> repairs;  // the product's repairs, newest first
    std::optional<RepairOffer> offer;
    std::optional<MetricsContent> content;  // from the last metrics that loaded
    bool operator==(const StatusPanelState&) const = default;
};

// {shown, loading, failed, health: "up" | "down" | null, lastRepair: {flow,
// outcome} | null, repairs: [{flow, outcome, automatic, atMs}], offer: {flow,
// cost, cap} | null, numbers: {users, newUsers7d, revenue: {mrr,
// activeSubscribers, churn} | null} | null, records: [{name, count}],
// problems: {lines: [{label, count, lastAtMs, share}], more} | null}
Json toJson(const StatusPanelState& state);

// What the panel reaches: the open product and its record, the handled
// errors, the repairs that ran, the service's answers about a product id, the repair, the
// interface language, and where its requests and repairs run.
struct StatusPanelPorts {
    PipelineStore& pipeline;
    ProjectRegistry& projects;
    HandledErrors& handled;
    const RepairHistory& history;
    BackgroundRunner background;
    std::function<std::optional<BackendHealth>(const std::string& productId)> health;
    std::function<Result<BackendMetrics>(const std::string& productId)> metrics;
    // Blocks until the repair ended; false when it was refused.
    std::function<bool(const RepairPlan& plan, std::string_view language)> heal;
    std::function<std::string()> language;
};

// The "statusPanel" store: the live numbers, health and problem flows of the
// open product with a backend, the last repair of a live flow, the repairs
// that ran and the offer
// of a repair too large to run on its own. It loads whenever another product
// opens and after each repair; the view asks again when the status tab is
// shown and on Refresh. A newer load supersedes an older one, and an answer
// for a product no longer open is dropped.
class StatusPanel {
public:
    explicit StatusPanel(StatusPanelPorts ports);
    StatusPanel(const StatusPanel&) = delete;
    StatusPanel& operator=(const StatusPanel&) = delete;

    Store<StatusPanelState>& store();

    // Fetches the health and the metrics together, in the background.
    // Refused while no product with a backend is open.
    Status load();
    // Starts the offered repair in the background (it takes minutes); the
    // offer goes away meanwhile. Refused when nothing is offered.
    Status fix();
    // Declines the offered repair for good: its errors count as handled and
    // the offer goes away. Refused when nothing is offered; a handled set
    // that cannot be stored keeps the offer and answers why.
    Status skip();

    // At the application's end: stops following the stores and starts
    // nothing more.
    void stop();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::vector<Subscription> follows_;
};

}  // namespace lumra::app
