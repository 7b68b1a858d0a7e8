#pragma once

#include "app/cloud/localized_text.h"
#include "app/cloud/session_data.h"

namespace lumra::app {

// What to tell a user whose build is refused because isAuthReady() is false:
// to add an Anthropic key when the cloud cannot pay for the AI, else to sign in.
LocalizedText authRequiredMessage(const SessionData& session);

}  // namespace lumra::app
