#pragma once

#include <cstdint>
#include <optional>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/cloud/session_data.h"

namespace lumra::app {

// The account's balance in micro-dollars. None without a token (nothing is
// asked), on a status other than 2xx, a network failure or a body that is
// not a JSON object with a numeric (or absent, read as 0) `balanceMicros`.
std::optional<std::int64_t> fetchBalance(const SessionData& session, const CloudService& cloud,
                                         const HttpClient& http);

}  // namespace lumra::app
