#pragma once

#include <string>
#include <string_view>

#include "app/cloud/localized_text.h"
#include "app/cloud/session_data.h"
#include "app/product/errors/error_kind.h"
#include "app/product/errors/error_value.h"

namespace lumra::app {

// A failure as the user sees it: one short message in the interface language
// and the kind of help to offer with it.
struct ClassifiedError {
    std::string message;
    ErrorKind kind = ErrorKind::Generic;

    bool operator==(const ClassifiedError&) const = default;
};

// Turns whatever a failing step produced (a failure code such as
// "deploy-timeout", a service code with an HTTP status such as
// "backend_limit (409)", or raw process or network text) into a message for
// someone who cannot program. Stack traces, code and long technical text are
// never passed through; a short plain text is. `language` is "tr" or "en";
// with AuthMode::Byok billing and key problems point to the user's own
// Anthropic account instead of the service balance.
ClassifiedError classifyError(const ErrorValue& error, std::string_view language, AuthMode mode);

// The message of classifyError.
std::string errorMessage(const ErrorValue& error, std::string_view language, AuthMode mode);

// The message of classifyError, except that a raw text that would be shown
// as it stands gives way to the caller's own wording in `fallback`. For places
// where a service's or a program's text would otherwise reach the user.
std::string localizedError(const ErrorValue& error, std::string_view language, AuthMode mode,
                           const LocalizedText& fallback);

}  // namespace lumra::app
