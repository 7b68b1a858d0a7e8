#pragma once

#include <simdjson.h>

#include <optional>
#include <string>
#include <string_view>

namespace lumra::app {

// Reading members of a stream record with simdjson's on-demand parser, which
// walks the line once and skips whatever is not asked for. A member of an
// unexpected kind reads as absent; malformed JSON is an error code, after
// which the reading stops.

namespace ondemand = simdjson::ondemand;
using simdjson::error_code;

// A value of another kind than a reader asked for, which then reads it as
// absent: success, unless it is a malformed literal ("tru", "-", "nul")
// that was never checked when the reader's own kind did not fit.
error_code otherKind(ondemand::value value);

error_code readText(ondemand::value value, std::optional<std::string>& text);
error_code readNumber(ondemand::value value, std::optional<double>& number);
// A number that fits an int, with any fraction dropped.
error_code readInteger(ondemand::value value, std::optional<int>& number);
// True only for the JSON value true.
error_code readFlag(ondemand::value value, bool& flag);

// Calls `onMember(key, value)` for each member of `object`, in order, and
// stops at the first error it returns. Members it leaves unread are skipped.
template <class OnMember>
error_code forEachMember(ondemand::object& object, OnMember&& onMember) {
    for (auto field : object) {
        std::string_view key;
        if (const auto error = field.unescaped_key().get(key)) return error;
        if (const auto error = onMember(key, field.value())) return error;
    }
    return simdjson::SUCCESS;
}

// The same for a value that may not be an object; other values have no
// members.
template <class OnMember>
error_code forEachMember(ondemand::value value, OnMember&& onMember) {
    ondemand::object object;
    const auto error = value.get_object().get(object);
    if (error == simdjson::INCORRECT_TYPE) return otherKind(value);
    if (error) return error;
    return forEachMember(object, onMember);
}

// Calls `onElement(value)` for each element of a value that is a list;
// other values have no elements.
template <class OnElement>
error_code forEachElement(ondemand::value value, OnElement&& onElement) {
    ondemand::array array;
    if (const auto error = value.get_array().get(array))
        return error == simdjson::INCORRECT_TYPE ? otherKind(value) : error;
    for (auto element : array) {
        ondemand::value item;
        if (const auto error = element.get(item)) return error;
        if (const auto error = onElement(item)) return error;
    }
    return simdjson::SUCCESS;
}

}  // namespace lumra::app
