#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/backend/live_signals.h"
#include "app/product/health/repair_plan.h"
#include "common/clock.h"
#include "common/result.h"

namespace lumra::app {

inline constexpr std::chrono::milliseconds kHealFirstCheck{20'000};
inline constexpr std::chrono::milliseconds kHealCheckInterval{600'000};
// How soon a product that has just reached its finished screen is checked.
inline constexpr std::chrono::milliseconds kHealAfterOpen{4'000};
// The same set of errors is not repaired on its own again within this time.
inline constexpr std::chrono::minutes kHealPlanRetry{30};
// At most this many repairs of one product start on their own in an hour.
inline constexpr std::size_t kHealRepairsPerHour = 3;

// What a check sees of the open product.
struct HealSubject {
    std::optional<std::string> productId;
    bool done = false;        // the pipeline shows the finished product
    bool hasBackend = false;  // the product keeps data in its backend
    bool jobRuns = false;     // a build, a change or a publish runs
};

// What the loop reaches outside itself. A port may be called on any thread.
struct HealLoopPorts {
    std::function<bool()> authReady;
    std::function<HealSubject()> subject;
    std::function<Result<BackendMetrics>(const std::string& productId)> fetchMetrics;
    std::function<std::set<std::string, std::less<>>(const std::string& productId)> handled;
    std::function<std::string()> language;  // the interface language
    // Starts the repair and answers whether it started (the pipeline's
    // healProd); may block until the repair has finished.
    std::function<bool(const RepairPlan& plan, std::string_view language)> heal;
    // Where a check runs: off the loop's own thread, so the loop only keeps
    // time and a check that takes long never holds up its end.
    std::function<void(std::function<void()>)> post;
};

// Repairs live errors on its own while the window lives. A check is due
// `firstCheck` after start, then every kHealCheckInterval, and
// kHealAfterOpen after another product reaches its finished screen. A check
// does nothing while another one runs, or unless the account is ready and
// the open, finished product has a backend, no job runs and fewer than
// kHealRepairsPerHour of its repairs started on their own in the last hour.
// It then reads the product's metrics, looks at all of that again, and
// starts the repair plan only when it may run unasked and the same set of
// errors was not tried within kHealPlanRetry (the attempt is remembered
// before the repair starts). All of this is kept in memory only.
class HealLoop {
public:
    HealLoop(HealLoopPorts ports, const Clock& clock, std::chrono::milliseconds firstCheck = kHealFirstCheck);
    ~HealLoop();
    HealLoop(const HealLoop&) = delete;
    HealLoop& operator=(const HealLoop&) = delete;

    // Starts keeping time; the first check is due `firstCheck` from now.
    void start();
    // The pipeline changed: a product that reaches its finished screen and
    // is not the last one that did moves the pending check to
    // kHealAfterOpen from now.
    void pipelineChanged(const std::optional<std::string>& productId, bool done);
    // Ends the timekeeping (at once: it never waits on a port); a check
    // already posted still runs to its end where it was posted.
    void stop();

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

}  // namespace lumra::app
