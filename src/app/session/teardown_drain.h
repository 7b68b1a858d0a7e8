#pragma once

#include <atomic>
#include <cstdint>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/foundation/subscription.h"
#include "app/session/background_runner.h"
#include "app/session/session_store.h"
#include "app/session/teardown_queue.h"

namespace lumra::app {

// After this many failed deletes an entry is given up.
inline constexpr std::int64_t kTeardownAttemptLimit = 8;

// Works through the teardown queue with the cloud service. One object per
// program: it holds the flag that keeps two drains from deleting in parallel.
class TeardownDrain {
public:
    TeardownDrain(TeardownQueue& queue, SessionStore& session, const CloudService& cloud, const HttpClient& http);
    TeardownDrain(const TeardownDrain&) = delete;
    TeardownDrain& operator=(const TeardownDrain&) = delete;

    // Asks the service to delete each queued backend in turn, on the calling
    // thread. An entry leaves the queue once its backend is deleted, when the
    // product is still hosted (the user cancels hosting in the account
    // first), when the service refuses it with a 4xx status, or after its
    // eighth failed attempt; a refused sign-in keeps it for the next one.
    // Once the HTTP client is cancelled (the program is closing) the drain
    // stops without counting anything as an attempt.
    // Returns at once, answering false, while another drain runs or when no
    // one is signed in.
    bool drainTeardownQueue();

private:
    TeardownQueue& queue_;
    SessionStore& session_;
    const CloudService& cloud_;
    const HttpClient& http_;
    std::atomic<bool> running_{false};
};

// Starts a drain on `runInBackground` whenever the session's token goes from
// absent to present (a sign-in). Kept up while the answer lives.
Subscription drainTeardownQueueOnSignIn(SessionStore& session, TeardownDrain& drain,
                                        BackgroundRunner runInBackground);

}  // namespace lumra::app
