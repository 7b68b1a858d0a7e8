#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "common/result.h"

namespace lumra::app {

// What deleting a product's cloud backend would touch. A member the service
// leaves out or does not give as a boolean counts as false.
struct BackendDeletePreview {
    bool hostingOpen = false;
    bool backend = false;
    bool deployed = false;
};

// Asks the service what a delete of `clientId`'s backend would touch. None
// without a token, on a transport failure, on a non-2xx answer or on an answer
// that is not a JSON object.
std::optional<BackendDeletePreview> previewBackendDelete(const CloudService& cloud, const HttpClient& http,
                                                         const std::optional<std::string>& lumraToken,
                                                         std::string_view clientId);

// Deletes `clientId`'s backend. Fails with "signin-required" without a token
// or when the service refuses the token (401), "hosting-active" while the
// product is still hosted (409 "hosting_active"), and otherwise with
// "backend-delete-failed-" and the status digits; when no answer came, with
// the transport's own text (which a later attempt may outlive).
Status deleteBackend(const CloudService& cloud, const HttpClient& http, const std::optional<std::string>& lumraToken,
                     std::string_view clientId);

}  // namespace lumra::app
