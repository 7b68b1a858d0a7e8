#pragma once

#include <chrono>
#include <string>

#include "app/cloud/http_client.h"
#include "common/result.h"

namespace lumra::app {

// The machine codes a feature gives its requests' two transport failures,
// e.g. {"deploy-timeout", "deploy-network"}.
struct TransportCodes {
    std::string timeout;
    std::string network;
};

// Sends `request` bounded by `timeout`. Any answer, whatever its status, is a
// success; no answer fails with `codes.timeout` when the bound passed and with
// `codes.network` for every other transport failure.
Result<HttpResponse> fetchWithTimeout(const HttpClient& http, HttpRequest request, std::chrono::milliseconds timeout,
                                      const TransportCodes& codes);

}  // namespace lumra::app
