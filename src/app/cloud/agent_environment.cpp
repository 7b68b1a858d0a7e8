/*
 * Turns a session into environment variables, choosing by mode and then requiring that mode's own
 * credential.
 */
#include "app/cloud/agent_environment.h"

#include "app/cloud/cloud_endpoints.h"

namespace lumra::app {

EnvironmentAdditions agentEnvironment(const SessionData& session, const CloudService& cloud) {
    if (session.mode == AuthMode::Lumra && isPresent(session.lumraToken))
        return {{"ANTHROPIC_BASE_URL", cloud.url(endpoints::kModelApi)}, {"ANTHROPIC_API_KEY", *session.lumraToken}};
    if (session.mode == AuthMode::Byok && isPresent(session.anthropicKey))
        return {{"ANTHROPIC_API_KEY", *session.anthropicKey}, {"ANTHROPIC_BASE_URL", kAnthropicApiBaseUrl}};
    // Besides Local, a Lumra or Byok session whose credential fails isPresent() ends here.
    return {};
}

}  // namespace lumra::app
