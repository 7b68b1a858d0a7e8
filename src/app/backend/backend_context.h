#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "common/clock.h"

namespace lumra::app {

// What a request about a product's backend needs: the service, the client,
// the clock its waits run on, the account token (every request needs one) and
// the caller's Stop, which ends a wait at once.
struct BackendContext {
    const CloudService& cloud;
    const HttpClient& http;
    const Clock& clock;
    std::optional<std::string> lumraToken;
    std::stop_token stop{};
};

// The address and public key of a backend, as the product's code reaches it.
struct BackendConnection {
    std::string url;
    std::string anonKey;
    bool operator==(const BackendConnection&) const = default;
};

}  // namespace lumra::app
