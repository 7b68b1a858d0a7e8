/*
 * Keeps the panel's store in step with the open product. Changes in the pipeline and the project
 * registry go through follow, which resets or adjusts the state and calls load when fresh numbers
 * are wanted. load numbers the request and passes answer to the background runner; answer gathers
 * everything first and publishes it in one update, unless it has been superseded. fix and skip act
 * on the plan kept beside the store, and a finished fix loads again.
 */
#include "app/product/status_panel/status_panel.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <mutex>
#include <utility>

#include "app/foundation/diagnostics.h"

namespace lumra::app {

Json toJson(const StatusPanelState& state) {
    // Without content its three keys are still written, empty, so a reader finds the same keys in
    // either case.
    Json json = state.content ? toJson(*state.content)
                              : Json{{"numbers", nullptr}, {"records", Json::array()}, {"problems", nullptr}};
    json["shown"] = state.shown;
    json["loading"] = state.loading;
    json["failed"] = state.failed;
    json["health"] = orNull(state.health);
    json["lastRepair"] = state.lastRepair ? toJson(*state.lastRepair) : Json(nullptr);
    json["repairs"] = Json::array();
    for (const auto& repair : state.repairs) json["repairs"].push_back(toJson(repair));
    json["offer"] = state.offer ? toJson(*state.offer) : Json(nullptr);
    return json;
}

// Held through a shared pointer because the subscriptions and background jobs capture it too: a
// repair that takes minutes can end after the StatusPanel itself is gone.
struct StatusPanel::Shared : std::enable_shared_from_this<Shared> {
    // What the panel follows of the pipeline, to tell the changes that
    // concern it from the many that do not (every line of a build's log).
    struct Seen {
        std::optional<std::string> product;
        bool hasBackend = false;
        std::optional<SelfHealResult> repair;
        bool operator==(const Seen&) const = default;
    };

    // A load on its way: for which product, and which load it is.
    struct Load {
        std::string product;
        std::uint64_t number = 0;
    };

    explicit Shared(StatusPanelPorts portsIn) : ports(std::move(portsIn)) {}

    const StatusPanelPorts ports;
    Store<StatusPanelState> store;
    // Atomic because it is read without taking followMutex.
    std::atomic<bool> stopped = false;
    std::mutex followMutex;  // one change followed at a time, in order
    // Guarded by followMutex. It starts without a product, so a product already open at
    // construction counts as newly opened.
    Seen seen;
    // Touched only within the store's updates, so under its lock: the
    // opening of a product (moved on with every product opened), the last
    // load begun, the plan behind the offer, and whether its repair runs.
    std::uint64_t opening = 0;
    // Also serves as the number of the newest load; an answer carrying a lower one is dropped.
    std::uint64_t loads = 0;
    std::optional<RepairPlan> plan;
    // Keeps a load that ends during the repair from bringing the offer back.
    bool repairing = false;

    // A record that cannot be found counts as having no backend.
    bool recordHasBackend(const std::string& product) const {
        const auto record = ports.projects.find(product);
        return record.ok() && record.value().hasBackend;
    }

    std::optional<RepairLine> repairLineOf(const std::optional<SelfHealResult>& result) const {
        if (!result) return std::nullopt;
        return repairLine(*result, ports.language());
    }

    // Follows the open product, whether it has a backend and the last repair;
    // `recordChanged` when the registry moved, which may tell of a backend.
    void follow(bool recordChanged) {
        if (stopped) return;
        std::lock_guard lock(followMutex);
        // Read under the lock instead of taken from the notification, so a call that had to wait
        // works from the current state and not from one older than what was already followed.
        const PipelineState pipeline = ports.pipeline.get();
        const Seen now{pipeline.currentProjectId, pipeline.hasBackend, pipeline.selfHealResult};
        if (now == seen && !recordChanged) return;
        const bool opened = now.product != seen.product;
        // Opening a product already causes a load, so a repair result that changes along with the
        // product is not counted separately.
        const bool repaired = !opened && now.repair != seen.repair;
        seen = now;
        const bool shown = now.product && (now.hasBackend || recordHasBackend(*now.product));
        const auto lastRepair = repairLineOf(now.repair);
        // The registry also moves for other products. When neither visibility nor the repair line
        // would change, the store is left alone and nothing is loaded.
        if (!opened && !repaired) {
            const StatusPanelState current = store.get();
            if (current.shown == shown && current.lastRepair == lastRepair) return;
        }
        bool wanted = false;
        store.update([&](StatusPanelState& state) {
            if (opened) {
                // Replacing the whole state drops the previous product's numbers, offer and
                // loading flag. Moving `opening` on makes a repair started earlier recognise that
                // its flag is no longer the current one.
                state = StatusPanelState{.projectId = now.product};
                ++opening;
                plan.reset();
                repairing = false;
            }
            // Must come before `shown` is overwritten, because it compares with the old value. A
            // product that gains a backend while open has false there and true in `shown`, so it
            // loads; a mere change of the repair line's language does not.
            wanted = shown && (opened || repaired || !state.shown);
            state.shown = shown;
            state.lastRepair = lastRepair;
        });
        // Called after the update has returned, because load updates the store itself.
        if (wanted) (void)load();
    }

    // Marks the state as loading and takes a number in the same update, then returns without
    // waiting. Calling it again during a load is allowed: with loads 4 and 5 under way, only 5 may
    // publish, and `loading` stays true until it does.
    Status load() {
        if (stopped) return fail("the status panel has stopped: the application is closing");
        std::optional<Load> begun;
        store.update([&](StatusPanelState& state) {
            if (!state.shown || !state.projectId) return;
            state.loading = true;
            begun = Load{*state.projectId, ++loads};
        });
        if (!begun) return fail("no product with a backend is open");
        ports.background([self = shared_from_this(), load = std::move(*begun)] { self->answer(load); });
        return success();
    }

    // Runs on the background runner. Health is asked on a second thread while this one fetches the
    // metrics, so the wait is about the longer of the two. The references captured there stay
    // valid because the future is waited for before this method ends, even if an exception leaves
    // it.
    void answer(const Load& load) {
        auto health = std::async(std::launch::async, [this, &load] { return ports.health(load.product); });
        auto metrics = ports.metrics(load.product);
        const auto live = healthLine(health.get());
        const std::string language = ports.language();
        std::optional<RepairPlan> planned;
        std::optional<MetricsContent> content;
        if (metrics.ok()) {
            planned = repairPlan(metrics.value().errors, ports.handled.of(load.product));
            content = metricsContent(metrics.value(), language);
        } else {
            diagnose("[lumra] status panel: the metrics of " + load.product + " did not load: " + metrics.error());
        }
        // Read again here because a repair may have ended while the requests ran.
        const auto lastRepair = repairLineOf(ports.pipeline.get().selfHealResult);
        auto repairs = pastRepairs(ports.history.of(load.product), language);
        store.update([&](StatusPanelState& state) {
            // The number alone is not enough. If load 3 was for one product and another without a
            // backend is then opened, no load 4 begins, and only the product check drops the
            // answer.
            if (loads != load.number || state.projectId != load.product) return;
            state.loading = false;
            state.failed = !metrics.ok();
            state.health = live;
            state.content = std::move(content);
            state.lastRepair = lastRepair;
            state.repairs = std::move(repairs);
            plan = std::move(planned);
            state.offer = repairing ? std::nullopt : repairOffer(plan, language);
        });
    }

    // Withdraws the offer and sets `repairing` in one update, so a second call finds no offer and
    // cannot start the same repair twice.
    Status fix() {
        if (stopped) return fail("the status panel has stopped: the application is closing");
        std::optional<RepairPlan> chosen;
        std::uint64_t openingNow = 0;
        store.update([&](StatusPanelState& state) {
            if (!state.offer || !plan) return;
            chosen = plan;
            openingNow = opening;
            state.offer.reset();
            repairing = true;
        });
        if (!chosen) return fail("no repair is offered");
        ports.background([self = shared_from_this(), plan = std::move(*chosen), openingNow] {
            // Blocks for the whole repair. A refusal is only logged; the steps below run either
            // way, so the load can offer the repair again.
            if (!self->ports.heal(plan, self->ports.language()))
                diagnose("[lumra] status panel: the repair was refused: a job runs or the spending cap is reached");
            bool same = false;
            self->store.update([&](StatusPanelState&) {
                // Opening another product, or leaving this one and returning, moves `opening` on.
                // The flag then belongs to a later opening and is left as it is.
                same = self->opening == openingNow;
                if (same) self->repairing = false;
            });
            if (same) (void)self->load();
        });
        return success();
    }

    // Works in three steps: copy the plan, store its keys as handled, then withdraw the offer. The
    // storing happens between the two updates, and its failure returns before the offer is
    // touched.
    Status skip() {
        std::optional<RepairPlan> declined;
        std::string product;
        store.update([&](StatusPanelState& state) {
            if (!state.offer || !plan || !state.projectId) return;
            declined = plan;
            product = *state.projectId;
        });
        if (!declined) return fail("no repair is offered");
        if (auto added = ports.handled.add(product, planKeys(*declined)); !added.ok()) return added;
        store.update([&](StatusPanelState& state) {
            // A load may have replaced the plan while the keys were stored. A plan with another
            // signature was not declined, so its offer stays.
            if (state.projectId != product || !plan || plan->signature != declined->signature) return;
            state.offer.reset();
            plan.reset();
        });
        return success();
    }
};

StatusPanel::StatusPanel(StatusPanelPorts ports) : shared_(std::make_shared<Shared>(std::move(ports))) {
    follows_.push_back(
        shared_->ports.pipeline.subscribe([shared = shared_](const PipelineState&) { shared->follow(false); }));
    follows_.push_back(
        shared_->ports.projects.subscribe([shared = shared_](const ProjectRegistryState&) { shared->follow(true); }));
    // Comes after both subscriptions, so a change made between them and this call is not missed.
    // It also picks up a product that was open before the panel existed.
    shared_->follow(true);
}

Store<StatusPanelState>& StatusPanel::store() { return shared_->store; }

Status StatusPanel::load() { return shared_->load(); }

Status StatusPanel::fix() { return shared_->fix(); }

Status StatusPanel::skip() { return shared_->skip(); }

void StatusPanel::stop() {
    // Set before the subscriptions are dropped, so a notification arriving meanwhile returns at
    // once. A background job already running is neither interrupted nor waited for.
    shared_->stopped = true;
    follows_.clear();
}

}  // namespace lumra::app
