/*
 * Reads two service flags with one GET, giving a config only when a successful answer parses to a
 * JSON object.
 */
#include "app/cloud/cloud_config.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"

namespace lumra::app {
namespace {

// An absent member, null, 1 or "true" gives false; get<bool>() runs only after the type is known.
bool isExactlyTrue(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    return found != body.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

std::optional<CloudConfig> fetchCloudConfig(const CloudService& cloud, const HttpClient& http,
                                            std::chrono::milliseconds timeout) {
    const auto result = http.send({.method = "GET", .url = cloud.url(endpoints::kConfig), .timeout = timeout});
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return std::nullopt;
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    // An empty object still counts as an answer: it gives a config with both flags off, not none.
    return CloudConfig{isExactlyTrue(body, "managedAi"), isExactlyTrue(body, "ecosystem")};
}

}  // namespace lumra::app
