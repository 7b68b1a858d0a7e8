/*
 * Builds the token-carrying headers for service requests, one form for JSON bodies and one that
 * callers can extend.
 */
#include "app/cloud/cloud_headers.h"

#include "app/cloud/session_data.h"

namespace lumra::app {
namespace {

// The service reads the raw token from this header, without a scheme.
constexpr const char* kTokenHeader = "x-api-key";

}  // namespace

Result<HttpHeaders> cloudJsonHeaders(const std::optional<std::string>& lumraToken) {
    if (!isPresent(lumraToken)) return fail("Lumra token yok");
    return HttpHeaders{{kTokenHeader, *lumraToken}, {"content-type", "application/json"}};
}

Result<HttpHeaders> cloudAuthHeaders(const std::optional<std::string>& lumraToken, const HttpHeaders& extra) {
    // The token is required even when `extra` brings its own token header.
    if (!isPresent(lumraToken)) return fail("lumra-auth-required");
    HttpHeaders headers;
    // The lookup ignores case, so "X-API-Key" in `extra` also keeps the account token out.
    if (!headerValue(extra, kTokenHeader)) headers.emplace_back(kTokenHeader, *lumraToken);
    headers.insert(headers.end(), extra.begin(), extra.end());
    return headers;
}

}  // namespace lumra::app
