/*
 * Previews and carries out a backend delete through one endpoint: a GET reads what would be
 * touched, a POST deletes. Both build their token headers first and send nothing when that fails.
 * The preview folds every failure into an empty optional, while the delete reports a failure code
 * or the transport's text.
 */
#include "app/cloud/backend_delete.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/response_error.h"
#include "app/cloud/session_data.h"
#include "app/cloud/url_encoding.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

// The type check must precede get<bool>(), which throws on a string or a number; 1 and "true"
// therefore read as false.
bool isTrue(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    return found != body.end() && found->is_boolean() && found->get<bool>();
}

// Handed to raiseResponseError() to choose the code. A 409 with any other error text falls through
// to "backend-delete-failed-409".
std::optional<std::string> deleteFailureCode(long status, const std::optional<std::string>& error,
                                             const std::optional<std::string>&) {
    if (status == 401) return "signin-required";
    if (status == 409 && error == "hosting_active") return "hosting-active";
    return "backend-delete-failed-" + std::to_string(status);
}

}  // namespace

std::optional<BackendDeletePreview> previewBackendDelete(const CloudService& cloud, const HttpClient& http,
                                                         const std::optional<std::string>& lumraToken,
                                                         std::string_view clientId) {
    auto headers = cloudAuthHeaders(lumraToken);
    if (!headers.ok()) return std::nullopt;
    // The id is encoded so that a "&" or "#" inside it cannot change the query.
    const auto result = http.send({
        .method = "GET",
        .url = cloud.url(std::string(endpoints::kBackendDelete) + "?clientId=" + encodeUriComponent(clientId)),
        .headers = std::move(headers).value(),
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return std::nullopt;
    // The false argument turns parse exceptions off; malformed text gives a discarded value, which
    // is_object() rejects.
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    return BackendDeletePreview{isTrue(body, "hostingOpen"), isTrue(body, "backend"), isTrue(body, "deployed")};
}

Status deleteBackend(const CloudService& cloud, const HttpClient& http, const std::optional<std::string>& lumraToken,
                     std::string_view clientId) {
    auto headers = cloudJsonHeaders(lumraToken);
    // Replaces the header builder's own error text, so a missing token and a 401 give the same
    // code.
    if (!headers.ok()) return fail("signin-required");
    const auto result = http.send({
        .method = "POST",
        .url = cloud.url(endpoints::kBackendDelete),
        .headers = std::move(headers).value(),
        .body = jsonText(nlohmann::json{{"clientId", clientId}}),
    });
    if (const auto* error = std::get_if<TransportError>(&result)) return fail(error->message);
    const auto& response = std::get<HttpResponse>(result);
    if (response.successful()) return success();
    return raiseResponseError(response, "", deleteFailureCode);
}

}  // namespace lumra::app
