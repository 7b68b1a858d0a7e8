#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"

namespace lumra::app {

// Sends one loop record (content-free counters and a hash) when the user has
// consented and is signed in. Telemetry is never worth a failure: every
// problem, from a missing token to a dead network, is dropped silently. The
// request is short-bounded; callers that must not block run it on a worker.
void sendLoopTelemetry(const CloudService& cloud, const HttpClient& http, bool telemetryConsent,
                       const std::optional<std::string>& lumraToken, const nlohmann::json& record);

}  // namespace lumra::app
