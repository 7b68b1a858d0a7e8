#pragma once

#include <chrono>
#include <string_view>

#include "app/backend/backend_context.h"

namespace lumra::app {

// How long the service is given to take a repair's result.
inline constexpr std::chrono::milliseconds kHealNotifyTimeout{10000};

// POST /api/self-heal/notify: the flow a repair answered and whether the fix
// is live. Not sent without a token; any failure is ignored.
void notifySelfHeal(const BackendContext& context, std::string_view flow, bool ok);

}  // namespace lumra::app
