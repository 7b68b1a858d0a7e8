/*
 * Sends one request under a given bound and translates transport failures into the calling
 * feature's codes.
 */
#include "app/cloud/fetch_with_timeout.h"

namespace lumra::app {

Result<HttpResponse> fetchWithTimeout(const HttpClient& http, HttpRequest request, std::chrono::milliseconds timeout,
                                      const TransportCodes& codes) {
    // Overrides any time-out already in the request, which is this function's own copy.
    request.timeout = timeout;
    auto result = http.send(request);
    if (auto* response = std::get_if<HttpResponse>(&result)) return std::move(*response);
    const auto& error = std::get<TransportError>(result);
    return fail(error.failure == TransportFailure::TimedOut ? codes.timeout : codes.network);
}

}  // namespace lumra::app
