#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/enum_names.h"

namespace lumra::app {

using Json = nlohmann::json;

// The value, or null when there is none: how a snapshot writes an optional field.
template <class T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// An enum's text, or null.
template <NamedEnum E>
Json orNull(const std::optional<E>& value) {
    return value ? Json(enumName(*value)) : Json(nullptr);
}

// Readers for restoring a state from stored JSON. Each one sets a field from
// the member `name` of `object` when the member is there with the field's
// type, and otherwise leaves the field as it is: a missing or damaged member
// keeps its default, and unknown members are never looked at.

inline void readMember(const Json& object, std::string_view name, bool& field) {
    if (auto it = object.find(name); it != object.end() && it->is_boolean()) field = it->get<bool>();
}

inline void readMember(const Json& object, std::string_view name, std::string& field) {
    if (auto it = object.find(name); it != object.end() && it->is_string()) field = it->get<std::string>();
}

inline void readMember(const Json& object, std::string_view name, std::int64_t& field) {
    if (auto it = object.find(name); it != object.end() && it->is_number_integer()) field = it->get<std::int64_t>();
}

inline void readMember(const Json& object, std::string_view name, double& field) {
    if (auto it = object.find(name); it != object.end() && it->is_number()) field = it->get<double>();
}

// A list of texts; entries that are not texts are left out.
inline void readMember(const Json& object, std::string_view name, std::vector<std::string>& field) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_array()) return;
    field.clear();
    for (const auto& entry : *it) {
        if (entry.is_string()) field.push_back(entry.get<std::string>());
    }
}

// A text that may be null.
inline void readMember(const Json& object, std::string_view name, std::optional<std::string>& field) {
    auto it = object.find(name);
    if (it == object.end()) return;
    if (it->is_null())
        field.reset();
    else if (it->is_string())
        field = it->get<std::string>();
}

// A text limited to `choices`; any other value keeps the field.
inline void readChoice(const Json& object, std::string_view name, std::span<const std::string_view> choices,
                       std::string& field) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return;
    const auto& value = it->get_ref<const std::string&>();
    if (std::find(choices.begin(), choices.end(), value) != choices.end()) field = value;
}

// An enum stored as its text; a text the enum does not know keeps the field.
template <NamedEnum E>
void readMember(const Json& object, std::string_view name, E& field) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return;
    if (const auto value = enumFromName<E>(it->get_ref<const std::string&>())) field = *value;
}

// An enum that may be null; a text the enum does not know reads as none.
template <NamedEnum E>
void readMember(const Json& object, std::string_view name, std::optional<E>& field) {
    auto it = object.find(name);
    if (it == object.end()) return;
    if (it->is_null()) field.reset();
    if (it->is_string()) field = enumFromName<E>(it->get_ref<const std::string&>());
}

}  // namespace lumra::app
