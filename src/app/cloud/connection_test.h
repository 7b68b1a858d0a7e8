#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "common/clock.h"

namespace lumra::app {

// Why the cloud service could not be reached.
enum class ConnectionProblem {
    Timeout,  // no answer within the time bound
    Blocked,  // refused, unreachable, an error status or an answer that is not the service's
};

// "timeout" or "blocked".
std::string_view connectionProblemName(ConnectionProblem problem);

struct ConnectionTestResult {
    bool ok = false;
    std::optional<ConnectionProblem> problem;
};

struct ConnectionTestTimes {
    std::chrono::milliseconds timeout{8000};
    std::chrono::milliseconds retryPause{600};
};

// Asks the service for its public configuration, uncached. Only a 2xx answer
// carrying a JSON object with a boolean `managedAi` counts as reaching it. A
// "blocked" first attempt is tried once more after a pause read on `clock`;
// a time-out is not, since a second one would double the user's wait.
ConnectionTestResult testConnection(const CloudService& cloud, const HttpClient& http, const Clock& clock = steadyClock(),
                                    const ConnectionTestTimes& times = {});

}  // namespace lumra::app
