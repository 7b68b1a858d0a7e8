/*
 * Waits for a remote answer on the calling thread by alternating an interruptible sleep with one
 * status request.
 */
#include "app/pipeline/approval_polling.h"

#include <condition_variable>
#include <mutex>

namespace lumra::app {

ApprovalOutcome pollRemoteApproval(const PipelineStore& pipeline, const DecisionsClient& decisions,
                                   const std::string& decisionId, std::stop_token stop, const Clock& clock) {
    std::mutex mutex;
    std::condition_variable stopped;
    // The lock is needed although nothing is written under it: without it the notify could fall
    // between the waiter's check of the predicate and its sleep, and the stop would go unnoticed
    // for a whole interval.
    std::stop_callback wake(stop, [&] {
        std::lock_guard lock(mutex);
        stopped.notify_all();
    });
    const auto stillCurrent = [&] {
        return !stop.stop_requested() && pipeline.get().decisionClientId == decisionId;
    };

    while (true) {
        {
            std::unique_lock lock(mutex);
            clock.waitUntil(stopped, lock, clock.now() + kApprovalPollInterval,
                            [&] { return stop.stop_requested(); });
        }
        if (!stillCurrent()) return ApprovalOutcome::Ended;
        const DecisionStatus status = decisions.status(decisionId);
        // Checked again because the decision can be withdrawn or replaced while the request is
        // under way.
        if (!stillCurrent()) return ApprovalOutcome::Ended;
        switch (status) {
            case DecisionStatus::Approved: return ApprovalOutcome::Approved;
            case DecisionStatus::Rejected: return ApprovalOutcome::Rejected;
            case DecisionStatus::Cancelled: return ApprovalOutcome::Cancelled;
            case DecisionStatus::Pending:
            case DecisionStatus::Unknown: break;
        }
    }
}

}  // namespace lumra::app
