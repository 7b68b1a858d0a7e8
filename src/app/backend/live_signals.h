#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/backend_context.h"
#include "common/result.h"

namespace lumra::app {

enum class LiveHealth { Healthy, Down, Other };

// GET /api/backend/health: whether the product is published and how its live
// site answers.
struct BackendHealth {
    bool deployed = false;
    LiveHealth health = LiveHealth::Other;
};

// None without a token, on any failure or an answer that is not an object.
std::optional<BackendHealth> fetchBackendHealth(const BackendContext& context, std::string_view clientId);

// One group of errors the live product logged.
struct ErrorGroup {
    std::string flow;  // empty when the log names none
    std::string message;
    long long count = 0;
};

// GET /api/backend/metrics: the error groups as listed (entries that are not
// objects with a text message are skipped; a count that is not a number is
// 0). A refusal fails with the answer's `error` (or "Metrikler alınamadı")
// and the status, no answer with the transport's text, and a missing token
// with "lumra-auth-required".
Result<std::vector<ErrorGroup>> fetchBackendErrors(const BackendContext& context, std::string_view clientId);

}  // namespace lumra::app
