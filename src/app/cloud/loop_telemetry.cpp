/*
 * Posts one loop record to the cloud as JSON, and sends nothing when consent is absent or the
 * headers cannot be built.
 */
#include "app/cloud/loop_telemetry.h"

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

constexpr std::chrono::milliseconds kTelemetryTimeout{10000};

}  // namespace

void sendLoopTelemetry(const CloudService& cloud, const HttpClient& http, bool telemetryConsent,
                       const std::optional<std::string>& lumraToken, const nlohmann::json& record) {
    if (!telemetryConsent) return;
    auto headers = cloudJsonHeaders(lumraToken);
    if (!headers.ok()) return;
    // The result holds either an answer or a transport error; the cast discards both, so a 500 and
    // a timeout look alike to the caller.
    static_cast<void>(http.send({
        .method = "POST",
        .url = cloud.url(endpoints::kTelemetryLoop),
        .headers = std::move(headers).value(),
        .body = jsonText(record),
        .timeout = kTelemetryTimeout,
    }));
}

}  // namespace lumra::app
