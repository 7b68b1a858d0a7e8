#pragma once

#include <string>

#include "cloud_standin.h"

namespace lumra::fakes {

// The prefix under which the service relays the model API for accounts with
// managed AI: <base>/api/v1/messages reaches the model API's /v1/messages.
inline constexpr std::string_view kModelApiPrefix = "/api/v1/";

// Relays `request` (a path under kModelApiPrefix) to the model API at
// `modelApiUrl` ("http://127.0.0.1:<port>") and answers with the model API's
// status, content type and whole body; a streamed answer is relayed once it
// is complete. Without an account token the request goes nowhere (401 in the
// model API's error shape).
StandInOutcome forwardToModelApi(const std::string& modelApiUrl, const RecordedRequest& request);

}  // namespace lumra::fakes
