/*
 * Runs the custom-domain dialog: user actions change one store, requests run in the background,
 * and a separate thread reads a pending domain again on the clock. Shared holds the state that all
 * of these reach, and both the background calls and the thread keep it alive. Each request carries
 * the product and the opening number it was made for, and its answer is settled inside a store
 * update that first compares that number with the current one. When a settled answer leaves the
 * dialog pending, the next poll is scheduled; nothing else schedules one.
 */
#include "app/product/domain/custom_domain_watch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "app/product/errors/classify_error.h"

namespace lumra::app {
namespace {

// Replaces only a raw failure text; a failure that localizedError recognises keeps its own
// message.
const LocalizedText kConnectFallback{"Alan adı bağlanamadı. Tekrar dene; sürerse Destek’e yaz.",
                                     "Couldn’t connect the domain. Try again; if it persists, contact Support."};

constexpr std::string_view kDomainInvalid = "domain.errDomain";
constexpr std::string_view kDomainFailed = "domain.statusFailed";

// Shows what the service said of the domain; an answer that does not name
// it leaves the one shown.
void show(DomainDialogState& state, CustomDomainState domain) {
    if (!domain.domain.empty()) state.domain = std::move(domain.domain);
    state.records = std::move(domain.records);
    // Both go before the phase is chosen, so an earlier refusal cannot stand beside the key that
    // Failed sets.
    state.error.reset();
    state.errorKey.reset();
    switch (domain.group) {
        case DomainStatusGroup::Active:
            state.phase = DomainPhase::Active;
            return;
        case DomainStatusGroup::Failed:
            state.phase = DomainPhase::Error;
            state.errorKey = std::string(kDomainFailed);
            return;
        case DomainStatusGroup::Pending:
            state.phase = DomainPhase::Pending;
            return;
    }
}

}  // namespace

struct CustomDomainWatch::Shared : std::enable_shared_from_this<Shared> {
    // A request on its way: for which opening of the dialog for which product.
    struct Call {
        std::string product;
        std::uint64_t opening = 0;
    };
    struct Due {
        Clock::TimePoint at;
        Call call;
    };

    Shared(CustomDomainPorts portsIn, const Clock& clockIn) : ports(std::move(portsIn)), clock(clockIn) {}

    const CustomDomainPorts ports;
    const Clock& clock;
    Store<DomainDialogState> store;
    // Atomic because the public methods and read() test it without holding the mutex.
    std::atomic<bool> stopped = false;
    // Moved on, within the store's updates, whenever what the dialog shows
    // starts afresh (opened, closed, the domain changed): an answer for an
    // earlier opening writes nothing.
    std::uint64_t opening = 0;

    // The next poll, if any, for the polling thread.
    std::mutex mutex;
    std::condition_variable wake;
    // At most one poll waits; scheduling another replaces it.
    std::optional<Due> due;
    std::uint64_t schedule = 0;  // moved on with every change of `due`

    void reschedule(std::optional<Call> call) {
        std::lock_guard lock(mutex);
        due.reset();
        // The flag is tested under the mutex: a call that comes after stop() has set it stores
        // nothing, and one that came just before is cleared by the reschedule in stop().
        if (call && !stopped) due = Due{clock.now() + ports.pollInterval, std::move(*call)};
        // Moves even when nothing is due any more, so a thread waiting for the old deadline
        // notices and starts over.
        ++schedule;
        wake.notify_all();
    }

    void poll(std::stop_token stop) {
        // Must be set up before the lock is taken: if stop was already requested, the callback
        // runs right here and takes the mutex itself. Being declared first, it is also destroyed
        // after the lock is released, so a callback still running can finish.
        std::stop_callback wakeUp(stop, [this] {
            std::lock_guard lock(mutex);
            wake.notify_all();
        });
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
            if (!due) {
                wake.wait(lock, [&] { return stop.stop_requested() || due.has_value(); });
                continue;
            }
            // Marks the plan this wait belongs to. If `schedule` goes from 4 to 5 meanwhile, the
            // wait ends early and the loop looks at `due` again; otherwise the deadline passes and
            // the call below is the one waited for.
            const auto seen = schedule;
            const auto deadline = due->at;
            if (clock.waitUntil(wake, lock, deadline, [&] { return stop.stop_requested() || schedule != seen; }))
                continue;
            Call call = std::move(due->call);
            due.reset();
            // The request runs unlocked: settleRead may call reschedule, which takes this same
            // mutex, and open() or close() must not wait for the network.
            lock.unlock();
            read(call);
            lock.lock();
        }
    }

    void read(const Call& call) {
        if (stopped) return;
        settleRead(call, fetchCustomDomain(ports.context(), call.product));
    }

    // The answer of the opening read, a poll or a refresh.
    void settleRead(const Call& call, const Result<std::optional<CustomDomainState>>& answer) {
        bool pending = false;
        store.update([&](DomainDialogState& state) {
            if (opening != call.opening || !state.open) return;
            state.working = false;
            // A failed read and an answer without a domain count alike. While loading they lead to
            // Idle; while pending they change nothing, so one lost poll does not end the polling.
            const bool known = answer.ok() && answer.value().has_value();
            if (state.phase == DomainPhase::Loading) {
                if (known) show(state, *answer.value());
                else state.phase = DomainPhase::Idle;
            } else if (state.phase == DomainPhase::Pending && known) {
                // Still pending: the records shown stay, unless there were none.
                auto records = state.records;
                show(state, *answer.value());
                if (state.phase == DomainPhase::Pending && !records.empty()) state.records = std::move(records);
            }
            pending = state.phase == DomainPhase::Pending;
        });
        // The interval counts from the answer, not from the request: at 12 s, with a read that
        // takes 2 s, polls start about 14 s apart.
        if (pending) reschedule(call);
    }

    void settleConnect(const Call& call, const std::string& domain, Result<CustomDomainState> answer,
                       const Wording& wording) {
        bool pending = false;
        store.update([&](DomainDialogState& state) {
            if (opening != call.opening || !state.open) return;
            state.working = false;
            if (!answer.ok()) {
                state.phase = DomainPhase::Error;
                state.error = localizedError(answer.error(), wording.language, wording.mode, kConnectFallback);
                return;
            }
            // The name that was asked for is shown, whatever name the answer carries.
            answer.value().domain = domain;
            show(state, std::move(answer.value()));
            pending = state.phase == DomainPhase::Pending;
        });
        if (pending) reschedule(call);
    }

    // Runs `work` for `call` in the background, holding this object alive.
    template <class Work>
    void inBackground(Work work) {
        ports.background([self = shared_from_this(), work = std::move(work)]() mutable { work(*self); });
    }

    // Another product opened: the dialog belonged to the one before.
    void follow(const PipelineState& pipeline) {
        // A first look without an update: pipeline changes that keep the same product end here.
        const auto shown = store.get();
        if (!shown.open || shown.projectId == pipeline.currentProjectId) return;
        bool closed = false;
        store.update([&](DomainDialogState& state) {
            // Tested again inside the update against the pipeline of this moment, because the
            // dialog may have been closed or opened for the new product since the look above.
            if (!state.open || state.projectId == ports.pipeline.get().currentProjectId) return;
            ++opening;
            state = DomainDialogState{};
            closed = true;
        });
        if (closed) reschedule(std::nullopt);
    }
};

CustomDomainWatch::CustomDomainWatch(CustomDomainPorts ports, const Clock& clock)
    : shared_(std::make_shared<Shared>(std::move(ports), clock)) {
    // The subscription holds only a weak pointer, so it does not keep Shared alive, and a change
    // that arrives after Shared is gone does nothing.
    follow_ = shared_->ports.pipeline.subscribe(
        [weak = std::weak_ptr<Shared>(shared_)](const PipelineState& state) {
            if (const auto shared = weak.lock()) shared->follow(state);
        });
    poller_ = std::jthread([shared = shared_](std::stop_token stop) { shared->poll(stop); });
}

// After stop(), the members go in reverse order: poller_ is joined first, so destruction waits for
// a poll whose request is under way. Background calls may outlive this object with their own hold
// on Shared.
CustomDomainWatch::~CustomDomainWatch() { stop(); }

Store<DomainDialogState>& CustomDomainWatch::store() { return shared_->store; }

Status CustomDomainWatch::open() {
    Shared& shared = *shared_;
    if (shared.stopped) return fail("the domain dialog has stopped: the application is closing");
    const PipelineState pipeline = shared.ports.pipeline.get();
    if (!pipeline.currentProjectId) return fail("no product is open");
    const std::string product = *pipeline.currentProjectId;
    const bool live = liveAddressOf(pipeline, shared.ports.projects, product).has_value();
    Shared::Call call{product, 0};
    shared.store.update([&](DomainDialogState& state) {
        // Taken inside the update so that the number and the fresh state belong together. Opening
        // the dialog twice gives 1 and then 2, and an answer still carrying 1 is dropped.
        call.opening = ++shared.opening;
        state = DomainDialogState{.projectId = product,
                                  .open = true,
                                  .phase = live ? DomainPhase::Loading : DomainPhase::NeedDeploy};
    });
    // Comes before the read is started: a quick answer may already schedule a poll, which this
    // call would otherwise wipe out.
    shared.reschedule(std::nullopt);
    if (live) shared.inBackground([call](Shared& self) { self.read(call); });
    return success();
}

void CustomDomainWatch::close() {
    Shared& shared = *shared_;
    shared.store.update([&](DomainDialogState& state) {
        ++shared.opening;
        state = DomainDialogState{};
    });
    shared.reschedule(std::nullopt);
}

Status CustomDomainWatch::connect(const std::string& typed) {
    Shared& shared = *shared_;
    if (shared.stopped) return fail("the domain dialog has stopped: the application is closing");
    const std::string domain = normaliseDomain(typed);
    const bool acceptable = acceptableCustomDomain(domain, shared.ports.reserved);
    std::optional<std::string> refusal;
    std::optional<Shared::Call> call;
    shared.store.update([&](DomainDialogState& state) {
        // Error counts as waiting too, so the user can try again after a refusal. This test comes
        // before the one for acceptability, so a bad name typed in another phase is refused and
        // does not overwrite what is shown.
        if (!state.open || (state.phase != DomainPhase::Idle && state.phase != DomainPhase::Error)) {
            refusal = "the domain dialog is not waiting for a domain";
            return;
        }
        if (state.working) {
            refusal = "a connection is already under way";
            return;
        }
        state.domain = domain;
        state.error.reset();
        state.errorKey.reset();
        // Leaves `call` empty: no request is sent, yet connect() returns success, because the
        // dialog itself shows the error.
        if (!acceptable) {
            state.phase = DomainPhase::Error;
            state.errorKey = std::string(kDomainInvalid);
            return;
        }
        state.working = true;
        // The product id is set whenever the dialog is open, since open() writes both together.
        call = Shared::Call{*state.projectId, shared.opening};
    });
    if (refusal) return fail(*refusal);
    if (call) {
        shared.inBackground([call = *call, domain](Shared& self) {
            auto answer = connectCustomDomain(self.ports.context(), call.product, domain);
            // The wording is fetched once the answer is there, so a language changed during the
            // request is respected.
            self.settleConnect(call, domain, std::move(answer), self.ports.wording());
        });
    }
    return success();
}

Status CustomDomainWatch::refresh() {
    Shared& shared = *shared_;
    if (shared.stopped) return fail("the domain dialog has stopped: the application is closing");
    std::optional<Shared::Call> call;
    shared.store.update([&](DomainDialogState& state) {
        if (!state.open || state.phase != DomainPhase::Pending || state.working) return;
        state.working = true;
        call = Shared::Call{*state.projectId, shared.opening};
    });
    if (!call) return fail("no pending domain is shown, or it is being read already");
    // The poll already scheduled stays. If the answer is still pending, settleRead replaces it: a
    // refresh answered 5 s into a 12 s wait moves the next poll to 17 s.
    shared.inBackground([call = *call](Shared& self) { self.read(call); });
    return success();
}

Status CustomDomainWatch::change() {
    Shared& shared = *shared_;
    bool changed = false;
    shared.store.update([&](DomainDialogState& state) {
        // While loading, a new opening number would drop the answer the dialog is waiting for, so
        // that phase is refused.
        if (!state.open || state.phase == DomainPhase::NeedDeploy || state.phase == DomainPhase::Loading) return;
        // Drops the answer of a connect or read under way; the typed domain stays in the state.
        ++shared.opening;
        state.phase = DomainPhase::Idle;
        state.records.clear();
        state.error.reset();
        state.errorKey.reset();
        state.working = false;
        changed = true;
    });
    if (!changed) return fail("the domain dialog shows no domain to change");
    shared.reschedule(std::nullopt);
    return success();
}

void CustomDomainWatch::stop() {
    // Set first, so that an answer settling from now on cannot schedule another poll after the
    // reschedule below. Calling stop() again, as the destructor does, is harmless.
    shared_->stopped = true;
    follow_.reset();
    shared_->reschedule(std::nullopt);
    // Only asks the thread to end; the join happens in the destructor. The request runs the stop
    // callback in poll(), which takes the mutex, so it must not be made with the mutex held.
    poller_.request_stop();
}

}  // namespace lumra::app
