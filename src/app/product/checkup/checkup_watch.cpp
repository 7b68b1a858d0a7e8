#include "app/product/checkup/checkup_watch.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/product/checkup/checkup_requests.h"
#include "app/product/screen/product_header.h"

namespace lumra::app {

struct CheckupWatch::Shared : std::enable_shared_from_this<Shared> {
    // What the checkup follows: the product open now, and whether its card
    // is offered.
    struct Opened {
        std::optional<std::string> product;
        bool offered = false;
    };

    // A call on its way: for which opening of which product, and which kind.
    struct Call {
        std::string product;
        std::uint64_t opening = 0;
        bool repairing = false;
    };

    Shared(PipelineStore& pipelineIn, ProjectRegistry& projectsIn, SessionStore& sessionIn,
           BackgroundRunner backgroundIn, std::function<BackendContext()> contextIn)
        : pipeline(pipelineIn),
          projects(projectsIn),
          session(sessionIn),
          background(std::move(backgroundIn)),
          context(std::move(contextIn)) {}

    PipelineStore& pipeline;
    ProjectRegistry& projects;
    SessionStore& session;
    const BackgroundRunner background;
    const std::function<BackendContext()> context;
    Store<CheckupState> store;
    std::atomic<bool> stopped = false;
    // Touched only within the store's updates, so under its lock: which
    // opening of a product the state belongs to (moved on with every product
    // opened), and whether this opening had its automatic check.
    std::uint64_t opening = 0;
    bool autoChecked = false;

    Opened openedNow() const {
        const PipelineState state = pipeline.get();
        if (!state.currentProjectId) return {};
        const auto token = session.get().lumraToken;
        const bool signedIn = token && !token->empty();
        std::optional<ProjectRecord> record;
        if (signedIn && !state.deployUrl) {
            if (auto found = projects.find(*state.currentProjectId); found.ok()) record = std::move(found.value());
        }
        return {state.currentProjectId, signedIn && liveAddress(state, record ? &*record : nullptr).has_value()};
    }

    // Follows the open product and whether its card is offered.
    void follow() {
        if (stopped) return;
        // The pipeline changes with every line of a build's log: most changes
        // leave the checkup as it is and must not make a change of its own.
        const Opened seen = openedNow();
        const CheckupState shown = store.get();
        if (shown.projectId == seen.product && shown.offered == seen.offered) return;

        std::optional<Call> automatic;
        store.update([&](CheckupState& state) {
            // Read again under the lock, so that what another thread follows
            // at the same time is never overwritten by older inputs.
            const Opened now = openedNow();
            if (state.projectId != now.product) {
                state = CheckupState{.projectId = now.product};
                ++opening;
                autoChecked = false;
            }
            state.offered = now.offered;
            if (!state.offered || autoChecked || state.phase != CheckupPhase::Idle) return;
            autoChecked = true;
            automatic = begin(state, false);
        });
        if (automatic) run(std::move(*automatic));
    }

    Status start(bool repairing) {
        if (stopped) return fail("the checkup has stopped: the application is closing");
        std::optional<Call> call;
        bool offered = false;
        store.update([&](CheckupState& state) {
            offered = state.offered;
            if (offered && state.phase == CheckupPhase::Idle) call = begin(state, repairing);
        });
        if (!offered) return fail("no published product is open, or nobody is signed in");
        if (!call) return fail("a checkup call is already running");
        run(std::move(*call));
        return success();
    }

    // Marks the call under way and answers it; under the store's lock.
    Call begin(CheckupState& state, bool repairing) const {
        state.phase = repairing ? CheckupPhase::Fixing : CheckupPhase::Checking;
        state.failed = false;
        state.repaired = false;
        return {*state.projectId, opening, repairing};
    }

    void run(Call call) {
        background([self = shared_from_this(), call = std::move(call)] {
            const BackendContext on = self->context();
            auto answer = call.repairing ? repairCheckup(on, call.product) : fetchCheckup(on, call.product);
            self->store.update([&](CheckupState& state) {
                if (self->opening != call.opening) return;
                state.phase = CheckupPhase::Idle;
                state.failed = !answer;
                state.repaired = call.repairing && answer && !answer->repairFailed;
                if (answer) state.result = std::move(answer);
            });
        });
    }
};

CheckupWatch::CheckupWatch(PipelineStore& pipeline, ProjectRegistry& projects, SessionStore& session,
                           BackgroundRunner background, std::function<BackendContext()> context)
    : shared_(std::make_shared<Shared>(pipeline, projects, session, std::move(background), std::move(context))) {
    follows_.push_back(pipeline.subscribe([shared = shared_](const PipelineState&) { shared->follow(); }));
    follows_.push_back(projects.subscribe([shared = shared_](const ProjectRegistryState&) { shared->follow(); }));
    follows_.push_back(session.subscribe([shared = shared_](const SessionState&) { shared->follow(); }));
    shared_->follow();
}

Store<CheckupState>& CheckupWatch::store() { return shared_->store; }

Status CheckupWatch::check() { return shared_->start(false); }

Status CheckupWatch::repair() { return shared_->start(true); }

void CheckupWatch::stop() {
    shared_->stopped = true;
    follows_.clear();
}

}  // namespace lumra::app
