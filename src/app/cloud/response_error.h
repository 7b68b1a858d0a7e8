#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/cloud/http_message.h"
#include "common/result.h"

namespace lumra::app {

// Turns a status and the answer's `error` and `code` members (none when
// absent) into a machine code, or none to keep the general message.
using ResponseErrorMapper = std::function<std::optional<std::string>(
    long status, const std::optional<std::string>& error, const std::optional<std::string>& code)>;

// The failure that a refused cloud request ends in: the mapper's code when it
// gives one, else the answer's `error` text (or `fallback` when it has none)
// followed by the status in parentheses, e.g. "Şema uygulanamadı (500)". An
// answer that is not a JSON object counts as one without members.
Error raiseResponseError(const HttpResponse& response, std::string_view fallback,
                         const ResponseErrorMapper& mapper = nullptr);

}  // namespace lumra::app
