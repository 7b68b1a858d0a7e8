/*
 * Reduces a failure of several possible kinds to one displayable string, which the constructors
 * fill and text() returns.
 */
#include "app/product/errors/error_value.h"

#include <nlohmann/json.hpp>

#include "common/json_text.h"
#include "common/utf8.h"

namespace lumra::app {

ErrorValue::ErrorValue(std::string_view text) : text_(toUtf8Lossy(text)) {}

ErrorValue::ErrorValue(const Error& error) : ErrorValue(std::string_view(error.message)) {}

ErrorValue::ErrorValue(const std::exception& error) : ErrorValue(std::string_view(error.what())) {}

// An object whose "message" is not a string, such as {"message":5}, is written out whole.
// contains() comes before the lookup because operator[] on a const object requires the key to
// exist.
ErrorValue::ErrorValue(const nlohmann::json& value) {
    if (value.is_string()) {
        text_ = toUtf8Lossy(value.get_ref<const std::string&>());
    } else if (value.is_object() && value.contains("message") && value["message"].is_string()) {
        text_ = toUtf8Lossy(value["message"].get_ref<const std::string&>());
    } else {
        text_ = jsonText(value);
    }
}

}  // namespace lumra::app
