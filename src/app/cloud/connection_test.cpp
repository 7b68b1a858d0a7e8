/*
 * Probes the config endpoint and sorts the outcome into reached, timed out or blocked. attempt()
 * makes one request and gives no problem when the answer is recognised; testConnection() runs it
 * once or twice and reports the last outcome.
 */
#include "app/cloud/connection_test.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"

namespace lumra::app {
namespace {

std::optional<ConnectionProblem> attempt(const CloudService& cloud, const HttpClient& http,
                                         std::chrono::milliseconds timeout) {
    // The headers ask caches on the way not to answer from a stored copy, which would hide an
    // unreachable service.
    const auto result = http.send({
        .method = "GET",
        .url = cloud.url(endpoints::kConfig),
        .headers = {{"cache-control", "no-cache"}, {"pragma", "no-cache"}},
        .timeout = timeout,
    });
    if (const auto* error = std::get_if<TransportError>(&result))
        return error->failure == TransportFailure::TimedOut ? ConnectionProblem::Timeout : ConnectionProblem::Blocked;
    const auto& response = std::get<HttpResponse>(result);
    if (!response.successful()) return ConnectionProblem::Blocked;
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    // The order matters: indexing a const object with a missing key is undefined, so contains()
    // guards it.
    const bool isConfig = body.is_object() && body.contains("managedAi") && body["managedAi"].is_boolean();
    if (!isConfig) return ConnectionProblem::Blocked;
    return std::nullopt;
}

}  // namespace

std::string_view connectionProblemName(ConnectionProblem problem) {
    return problem == ConnectionProblem::Timeout ? "timeout" : "blocked";
}

ConnectionTestResult testConnection(const CloudService& cloud, const HttpClient& http, const Clock& clock,
                                    const ConnectionTestTimes& times) {
    auto problem = attempt(cloud, http, times.timeout);
    if (problem == ConnectionProblem::Blocked) {
        // With the default times, a slow blocked attempt, the pause and a second attempt can take
        // about 8 + 0.6 + 8 = 16.6 seconds.
        clock.sleepFor(times.retryPause);
        problem = attempt(cloud, http, times.timeout);
    }
    return {!problem.has_value(), problem};
}

}  // namespace lumra::app
