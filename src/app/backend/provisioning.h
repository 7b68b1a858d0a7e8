#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "app/backend/backend_context.h"
#include "common/result.h"

namespace lumra::app {

struct BackendCredentials {
    BackendConnection connection;
    bool created = false;  // this call created the backend rather than finding it
};

// The failures provisioning names itself (Turkish in both interface
// languages; the error classification shows such short texts as they are).
inline constexpr std::string_view kProvisionTimedOut = "Backend kurulumu zaman aşımına uğradı";
inline constexpr std::string_view kProvisionNoCredentials = "Backend kimlikleri alınamadı";
inline constexpr std::string_view kProvisionRefused = "Backend kurulamadı";
// What a provisioning stopped by the caller's Stop ends in.
inline constexpr std::string_view kProvisionStopped = "provision-stopped";

// The rhythm of provisioning; tests keep the defaults and move the clock.
struct ProvisionTiming {
    std::chrono::milliseconds deadline{600'000};
    std::chrono::milliseconds retryPause{6'000};
    std::chrono::milliseconds requestTimeout{30'000};
    int maxNetworkErrorsInARow = 6;
};

// Asks the service for `clientId`'s backend and waits until it is active:
// 202 and every status other than "active" wait and ask again until the
// deadline; a network error (a time-out included) is retried until more than
// `maxNetworkErrorsInARow` come in a row; a refusal fails with the answer's
// `error` (or kProvisionRefused) and the status, e.g. "backend_limit (409)".
// A success that is not a JSON object fails like a refusal. `created` is
// true only when the answer says exactly true. Stop ends a wait at once with
// kProvisionStopped.
Result<BackendCredentials> provisionBackend(const BackendContext& context, std::string_view clientId, bool anonymous,
                                            std::string_view productName, const ProvisionTiming& timing = {});

}  // namespace lumra::app
