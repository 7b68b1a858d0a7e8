#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "app/backend/backend_context.h"
#include "app/product/checkup/checkup_result.h"

namespace lumra::app {

// A check reads the product's state; a repair changes it on the service's
// side and then checks again, so it may take much longer.
inline constexpr std::chrono::seconds kCheckupTimeout{30};
inline constexpr std::chrono::seconds kRepairTimeout{120};

// The service's answer as a result: an object whose `verdict` is "ok",
// "warn" or "unknown" (anything else counts as "unknown"), `fixable` and
// `repairFailed` true only when they are exactly true, `findings` a list of
// {code, level} (an entry without a text code and a text level is skipped; a
// level other than "ok" or "warn" is "unknown"; codes are kept as sent), and
// `checkedAt` a text. None for anything that is not an object, or whose
// `findings` is there but not a list.
std::optional<CheckupResult> parseCheckupResult(std::string_view body);

// GET /api/backend/checkup?clientId=: the product's checkup. None without a
// token, on a network failure, a refusal or an answer that is no result.
std::optional<CheckupResult> fetchCheckup(const BackendContext& context, std::string_view clientId);

// POST /api/backend/checkup {"clientId"}: the service repairs what it can and
// answers the checkup after the attempt. None as for fetchCheckup.
std::optional<CheckupResult> repairCheckup(const BackendContext& context, std::string_view clientId);

}  // namespace lumra::app
