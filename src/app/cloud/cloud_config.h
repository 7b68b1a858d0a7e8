#pragma once

#include <chrono>
#include <optional>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/cloud/session_data.h"

namespace lumra::app {

// The service's public configuration (no token is sent). Each flag is on only
// when the answer says exactly true. None on any failure: the caller keeps the
// values it had, and nothing is reported. `timeout` bounds the request.
std::optional<CloudConfig> fetchCloudConfig(const CloudService& cloud, const HttpClient& http,
                                            std::chrono::milliseconds timeout = kDefaultRequestTimeout);

}  // namespace lumra::app
