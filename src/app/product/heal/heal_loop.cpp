/*
 * Runs a timer thread that posts a check for live errors at intervals and starts a repair when the
 * limits allow it. The thread in keepTime sleeps until `next`, which pipelineChanged can move; the
 * check itself runs wherever the post port puts it. Timer state and repair memory share one mutex,
 * which is not held while a port is called. Core is held by shared_ptr so that a posted check can
 * outlive the HealLoop.
 */
#include "app/product/heal/heal_loop.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "app/foundation/diagnostics.h"

namespace lumra::app {

namespace {

constexpr std::chrono::hours kHealRateWindow{1};

// "en" for an English interface, else "tr".
std::string repairLanguage(std::string_view language) { return language.starts_with("en") ? "en" : "tr"; }

}  // namespace

struct HealLoop::Core {
    Core(HealLoopPorts portsIn, const Clock& clockIn, std::chrono::milliseconds firstCheckIn)
        : ports(std::move(portsIn)), clock(clockIn), firstCheck(firstCheckIn) {}

    const HealLoopPorts ports;
    const Clock& clock;
    const std::chrono::milliseconds firstCheck;

    std::mutex mutex;
    std::condition_variable wake;
    Clock::TimePoint next{};
    bool moved = false;  // the pending check was moved while the loop waited
    std::optional<std::string> lastDone;
    std::map<std::string, std::vector<Clock::TimePoint>> repairs;  // started on their own, per product
    std::map<std::pair<std::string, std::string>, Clock::TimePoint> tried;  // per product and signature
    std::atomic<bool> checking = false;

    void keepTime(std::stop_token stop, const std::shared_ptr<Core>& self) {
        // Registered before the mutex is taken, because the callback locks it and runs right here
        // if stop was already requested. It notifies under the lock so that the wake-up cannot
        // fall between the loop's test and its wait.
        std::stop_callback wakeUp(stop, [this] {
            std::lock_guard lock(mutex);
            wake.notify_all();
        });
        std::unique_lock lock(mutex);
        while (!stop.stop_requested()) {
            clock.waitUntil(wake, lock, next, [&] { return stop.stop_requested() || moved; });
            if (stop.stop_requested()) break;
            if (moved) {
                moved = false;
                continue;
            }
            // Set before unlocking, so that a pipelineChanged arriving during the post is not
            // overwritten. The lock is dropped because a port that runs the check in place would
            // lock the same mutex again in mayRepair.
            next = clock.now() + kHealCheckInterval;
            lock.unlock();
            ports.post([self] { self->check(); });
            lock.lock();
        }
    }

    bool mayRepair(const HealSubject& subject) {
        if (!subject.productId || !subject.done || !subject.hasBackend || subject.jobRuns) return false;
        const auto since = clock.now() - kHealRateWindow;
        std::lock_guard lock(mutex);
        auto& started = repairs[*subject.productId];
        // With repairs at 10:05, 10:20 and 10:40 a check at 11:00 is refused; at 11:05 the first
        // is exactly an hour old and drops out, leaving 2 of 3.
        std::erase_if(started, [&](Clock::TimePoint at) { return at <= since; });
        return started.size() < kHealRepairsPerHour;
    }

    // The open product when a check may go on with it now.
    std::optional<std::string> readyProduct() {
        if (!ports.authReady()) return std::nullopt;
        const auto subject = ports.subject();
        return mayRepair(subject) ? subject.productId : std::nullopt;
    }

    void check() {
        if (checking.exchange(true)) return;
        // Clears the flag on every way out, exceptions included; otherwise no later check would
        // run.
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag = false; }
        } done{checking};
        try {
            const auto product = readyProduct();
            if (!product) return;
            const std::string id = *product;
            const auto metrics = ports.fetchMetrics(id);
            // Another product may have been opened or a job started during the fetch, so readiness
            // is asked again; an empty answer also compares unequal to `id`.
            if (!metrics.ok() || readyProduct() != id) return;
            const auto plan = repairPlan(metrics.value().errors, ports.handled(id));
            if (!plan || !plan->automatic) return;
            {
                std::lock_guard lock(mutex);
                const auto now = clock.now();
                const auto last = tried.find({id, plan->signature});
                if (last != tried.end() && now - last->second < kHealPlanRetry) return;
                // Noted before heal is called, so an attempt that fails or throws also waits out
                // kHealPlanRetry.
                tried[{id, plan->signature}] = now;
            }
            if (!ports.heal(*plan, repairLanguage(ports.language()))) return;
            std::lock_guard lock(mutex);
            repairs[id].push_back(clock.now());
        } catch (const std::exception& error) {
            diagnose(std::string("[lumra] the check for live errors failed: ") + error.what());
        }
    }

    std::jthread timer;
};

HealLoop::HealLoop(HealLoopPorts ports, const Clock& clock, std::chrono::milliseconds firstCheck)
    : core_(std::make_shared<Core>(std::move(ports), clock, firstCheck)) {}

HealLoop::~HealLoop() { stop(); }

void HealLoop::start() {
    std::lock_guard lock(core_->mutex);
    if (core_->timer.joinable()) return;
    core_->next = core_->clock.now() + core_->firstCheck;
    core_->timer = std::jthread([core = core_.get(), self = std::weak_ptr<Core>(core_)](std::stop_token stop) {
        if (const auto owner = self.lock()) core->keepTime(std::move(stop), owner);
    });
}

void HealLoop::pipelineChanged(const std::optional<std::string>& productId, bool done) {
    if (!done || !productId) return;
    std::lock_guard lock(core_->mutex);
    // Only the latest finished product is remembered, so going from A to B and back to A moves the
    // check each time.
    if (core_->lastDone == productId) return;
    core_->lastDone = productId;
    core_->next = core_->clock.now() + kHealAfterOpen;
    core_->moved = true;
    core_->wake.notify_all();
}

void HealLoop::stop() {
    std::jthread timer;
    {
        std::lock_guard lock(core_->mutex);
        // Taken out under the lock but joined outside it: the stop callback and the waking thread
        // both need the mutex, so joining while holding it would deadlock.
        timer = std::move(core_->timer);
    }
    if (timer.joinable()) {
        timer.request_stop();
        timer.join();
    }
}

}  // namespace lumra::app
