#include "app/backend/live_signals.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/response_error.h"
#include "app/cloud/url_encoding.h"

namespace lumra::app {
namespace {

constexpr std::string_view kMetricsRefused = "Metrikler alınamadı";

std::string productQuery(std::string_view path, std::string_view clientId) {
    return std::string(path) + "?clientId=" + encodeUriComponent(clientId);
}

std::string textOr(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

long long countOf(const nlohmann::json& object) {
    const auto found = object.find("count");
    if (found == object.end() || !found->is_number()) return 0;
    if (found->is_number_integer()) return found->get<long long>();
    const double count = found->get<double>();
    return std::isfinite(count) ? static_cast<long long>(count) : 0;
}

}  // namespace

std::optional<BackendHealth> fetchBackendHealth(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return std::nullopt;
    const auto result = context.http.send({
        .method = "GET",
        .url = context.cloud.url(productQuery(endpoints::kBackendHealth, clientId)),
        .headers = std::move(headers).value(),
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return std::nullopt;
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    BackendHealth health;
    const auto deployed = body.find("deployed");
    health.deployed = deployed != body.end() && deployed->is_boolean() && deployed->get<bool>();
    const auto state = textOr(body, "health");
    health.health = state == "healthy" ? LiveHealth::Healthy : state == "down" ? LiveHealth::Down : LiveHealth::Other;
    return health;
}

Result<std::vector<ErrorGroup>> fetchBackendErrors(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return fail(headers.error());
    const auto result = context.http.send({
        .method = "GET",
        .url = context.cloud.url(productQuery(endpoints::kBackendMetrics, clientId)),
        .headers = std::move(headers).value(),
    });
    if (const auto* error = std::get_if<TransportError>(&result)) return fail(error->message);
    const auto& response = std::get<HttpResponse>(result);
    if (!response.successful()) return raiseResponseError(response, kMetricsRefused);

    std::vector<ErrorGroup> groups;
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    if (!body.is_object()) return groups;
    const auto errors = body.find("errors");
    if (errors == body.end() || !errors->is_array()) return groups;
    for (const auto& entry : *errors) {
        if (!entry.is_object()) continue;
        const auto message = entry.find("message");
        if (message == entry.end() || !message->is_string()) continue;
        groups.push_back({textOr(entry, "flow"), message->get<std::string>(), countOf(entry)});
    }
    return groups;
}

}  // namespace lumra::app
