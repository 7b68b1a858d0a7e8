#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/cloud/cloud_service.h"
#include "app/cloud/session_data.h"

namespace lumra::app {

// The public address of Anthropic's API, used with the user's own key.
inline constexpr const char* kAnthropicApiBaseUrl = "https://api.anthropic.com";

using EnvironmentAdditions = std::vector<std::pair<std::string, std::string>>;

// The variables added to every agent run: the cloud service as the model
// endpoint with the account token, or Anthropic's API with the user's key,
// or nothing at all so the run keeps the agent's own sign-in.
EnvironmentAdditions agentEnvironment(const SessionData& session, const CloudService& cloud);

}  // namespace lumra::app
