#pragma once

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/backend_context.h"

namespace lumra::app {

// Tells the service a product's backend is in use. One per program: ids whose
// heartbeat met only network errors stay pending and go again with the next
// heartbeat of any product.
class BackendHeartbeats {
public:
    // Without a token nothing happens. Adds `clientId` to the pending set and
    // sends one heartbeat to every pending id; a network error is retried
    // once after `retryPause`; every id that got an answer leaves the set.
    // Stop ends the round; the ids not yet answered stay pending.
    void send(const BackendContext& context, std::string_view clientId,
              std::chrono::milliseconds retryPause = std::chrono::milliseconds(2'000));

    std::vector<std::string> pending() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> pending_;
};

}  // namespace lumra::app
