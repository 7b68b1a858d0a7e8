#pragma once

#include <exception>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lumra::app {

// Whatever a failing step produced, as the text the classification reads: the
// message of an error, a text as it stands, or any other value written out
// ("null", "404", "{\"code\":1}"). Bytes that are not UTF-8 become U+FFFD, so
// the text is always fit to show.
class ErrorValue {
public:
    ErrorValue(std::string_view text);
    ErrorValue(const char* text) : ErrorValue(std::string_view(text)) {}
    ErrorValue(const std::string& text) : ErrorValue(std::string_view(text)) {}
    ErrorValue(const Error& error);
    ErrorValue(const std::exception& error);
    // A JSON error value: a string is the text, an object with a string
    // "message" is an error object, anything else is its JSON text.
    ErrorValue(const nlohmann::json& value);

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace lumra::app
