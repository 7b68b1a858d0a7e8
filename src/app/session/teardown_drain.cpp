#include "app/session/teardown_drain.h"

#include <charconv>
#include <optional>
#include <string>

#include "app/cloud/backend_delete.h"
#include "app/foundation/diagnostics.h"

namespace lumra::app {
namespace {

// The HTTP status in a "backend-delete-failed-<status>" failure; none for
// any other failure (no answer came).
std::optional<int> refusedStatus(std::string_view failure) {
    constexpr std::string_view kPrefix = "backend-delete-failed-";
    if (!failure.starts_with(kPrefix)) return std::nullopt;
    const auto digits = failure.substr(kPrefix.size());
    int status = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), status);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return status;
}

class RunningFlag {
public:
    explicit RunningFlag(std::atomic<bool>& flag) : flag_(flag), acquired_(!flag.exchange(true)) {}
    ~RunningFlag() {
        if (acquired_) flag_ = false;
    }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

    bool acquired() const { return acquired_; }

private:
    std::atomic<bool>& flag_;
    bool acquired_;
};

}  // namespace

TeardownDrain::TeardownDrain(TeardownQueue& queue, SessionStore& session, const CloudService& cloud,
                             const HttpClient& http)
    : queue_(queue), session_(session), cloud_(cloud), http_(http) {}

bool TeardownDrain::drainTeardownQueue() {
    const RunningFlag running(running_);
    if (!running.acquired()) return false;
    if (!isPresent(session_.get().lumraToken)) return false;

    // A copy: entries queued while the drain runs wait for the next one.
    for (const auto& clientId : queue_.get().pending) {
        // The token is read for every entry, so a sign-out halfway stops
        // the deletes that follow.
        const auto deleted = deleteBackend(cloud_, http_, session_.get().lumraToken, clientId);
        // The program is closing: the request was cut short by us, not
        // refused, so no entry counts it as an attempt.
        if (!deleted && http_.cancelled()) return true;
        if (deleted || deleted.error() == "hosting-active") {
            (void)queue_.dequeue(clientId);
            continue;
        }
        if (deleted.error() == "signin-required") continue;
        const auto status = refusedStatus(deleted.error());
        if (status && *status >= 400 && *status < 500) {
            (void)queue_.dequeue(clientId);
            continue;
        }
        if (queue_.recordAttempt(clientId) >= kTeardownAttemptLimit) {
            diagnose("[lumra] teardown drain: " + clientId + " " + std::to_string(kTeardownAttemptLimit) +
                     " denemede yakınsamadı, vazgeçildi");
            (void)queue_.dequeue(clientId);
        }
    }
    return true;
}

Subscription drainTeardownQueueOnSignIn(SessionStore& session, TeardownDrain& drain,
                                        BackgroundRunner runInBackground) {
    // Store changes reach listeners one at a time and in order, so the
    // remembered presence needs no lock of its own.
    return session.subscribe([&drain, runInBackground = std::move(runInBackground),
                              signedIn = isPresent(session.get().lumraToken)](const SessionState& state) mutable {
        const bool wasSignedIn = std::exchange(signedIn, isPresent(state.lumraToken));
        if (!wasSignedIn && signedIn) runInBackground([&drain] { drain.drainTeardownQueue(); });
    });
}

}  // namespace lumra::app
