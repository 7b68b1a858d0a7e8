/*
 * Checks a call's JSON arguments against the specs a command declares, and reads them back as C++
 * values. Bridge::invoke runs checkArguments first and builds CallArgs only when it finds no
 * problem, so the readers convert without checking types again. That holds only while a command
 * reads each argument under the name and type it declared.
 */
#include "host/bridge/command.h"

#include <limits>

namespace lumra::host {
namespace {

// Null counts as absent, so {"cwd": null} and {} are treated alike. The is_object test comes first
// because a call without arguments arrives as null.
bool present(const Json& args, const std::string& name) {
    return args.is_object() && args.contains(name) && !args.at(name).is_null();
}

bool fits(const Json& value, ArgType type) {
    switch (type) {
        case ArgType::String: return value.is_string();
        case ArgType::StringArray:
            if (!value.is_array()) return false;
            for (const auto& item : value)
                if (!item.is_string()) return false;
            return true;
        // Iterating a JSON object visits its values; the keys are strings anyway. An empty object
        // fits, as does an empty array above.
        case ArgType::StringMap:
            if (!value.is_object()) return false;
            for (const auto& item : value)
                if (!item.is_string()) return false;
            return true;
        case ArgType::Int32:
            // The parser stores non-negative integers as unsigned, and they are compared unsigned
            // so that a huge one cannot wrap: 2147483647 fits, 2147483648 does not. This test must
            // precede is_number_integer, which is also true for unsigned values.
            if (value.is_number_unsigned())
                return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max());
            if (value.is_number_integer()) {
                const auto v = value.get<std::int64_t>();
                return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
            }
            // Numbers written with a fraction or exponent are floating point and end here, even
            // 3.0.
            return false;
        case ArgType::Boolean: return value.is_boolean();
        case ArgType::Channel:
            return value.is_object() && value.contains(kChannelMember) && value.at(kChannelMember).is_number_integer();
    }
    return false;
}

const char* describe(ArgType type) {
    switch (type) {
        case ArgType::String: return "a string";
        case ArgType::StringArray: return "an array of strings";
        case ArgType::StringMap: return "an object whose values are strings";
        case ArgType::Int32: return "a 32-bit integer";
        case ArgType::Boolean: return "true or false";
        case ArgType::Channel: return "a channel";
    }
    return "?";
}

}  // namespace

std::optional<std::string> checkArguments(const Command& command, const Json& args) {
    if (!args.is_object() && !args.is_null())
        return "invalid arguments for command " + command.name + ": expected a JSON object";
    // Stops at the first problem, in the order of the specs. Members that no spec names are
    // ignored, and an optional argument that is present must still have the right type.
    for (const auto& spec : command.args) {
        if (!present(args, spec.name)) {
            if (spec.optional) continue;
            return "invalid arguments for command " + command.name + ": missing argument '" + spec.name + "'";
        }
        if (!fits(args.at(spec.name), spec.type))
            return "invalid arguments for command " + command.name + ": argument '" + spec.name + "' must be " +
                   describe(spec.type);
    }
    return std::nullopt;
}

bool CallArgs::has(const std::string& name) const { return present(args_, name); }

// Throws when the member is absent, so an optional argument needs has() first or the
// optionalString reader.
std::string CallArgs::string(const std::string& name) const { return args_.at(name).get<std::string>(); }

std::optional<std::string> CallArgs::optionalString(const std::string& name) const {
    if (!has(name)) return std::nullopt;
    return string(name);
}

std::vector<std::string> CallArgs::strings(const std::string& name) const {
    return args_.at(name).get<std::vector<std::string>>();
}

std::map<std::string, std::string> CallArgs::stringMap(const std::string& name) const {
    if (!has(name)) return {};
    return args_.at(name).get<std::map<std::string, std::string>>();
}

std::int32_t CallArgs::int32(const std::string& name) const { return args_.at(name).get<std::int32_t>(); }

bool CallArgs::boolean(const std::string& name) const { return args_.at(name).get<bool>(); }

std::shared_ptr<Channel> CallArgs::channel(const std::string& name) const {
    return opener_(args_.at(name).at(kChannelMember).get<std::int64_t>());
}

}  // namespace lumra::host
