/*
 * Asks the service for a product's hosting state with one authorized GET and reads the JSON answer
 * into a HostingStatus. Whatever prevents an answer, from missing headers to a body that is not an
 * object, gives no status at all, while gaps inside an object only leave defaults in place.
 */
#include "app/publish/hosting_status.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/url_encoding.h"

namespace lumra::app {
namespace {

// Only a JSON boolean changes `flag`; the text "true" or the number 1 leaves it as it was.
void readFlag(const nlohmann::json& body, const char* name, bool& flag) {
    const auto found = body.find(name);
    if (found != body.end() && found->is_boolean()) flag = found->get<bool>();
}

}  // namespace

std::optional<HostingStatus> fetchHostingStatus(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return std::nullopt;
    const auto result = context.http.send({
        .method = "GET",
        .url = context.cloud.url(std::string(endpoints::kHostingStatus) + "?clientId=" +
                                 encodeUriComponent(clientId)),
        .headers = std::move(headers).value(),
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return std::nullopt;
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return std::nullopt;

    // Starts from the defaults, so {"gift":true} gives status "none", a gift without an end date,
    // and not suspended.
    HostingStatus hosting;
    if (const auto status = body.find("status"); status != body.end() && status->is_string())
        hosting.status = status->get<std::string>();
    readFlag(body, "gift", hosting.gift);
    if (const auto freeUntil = body.find("freeUntil"); freeUntil != body.end() && freeUntil->is_string())
        hosting.freeUntil = freeUntil->get<std::string>();
    readFlag(body, "suspended", hosting.suspended);
    return hosting;
}

}  // namespace lumra::app
