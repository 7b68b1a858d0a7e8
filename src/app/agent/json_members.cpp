/*
 * Reads one value as text, number, integer or flag and treats a value of another kind as absent.
 * The readers try their own kind first; on INCORRECT_TYPE they ask otherKind whether the value is
 * at least well formed, so that broken literals still stop the reading.
 */
#include "app/agent/json_members.h"

#include <cmath>
#include <limits>

namespace lumra::app {

error_code otherKind(ondemand::value value) {
    // The type comes from the first character, so a literal must be read to be checked. Texts,
    // lists and objects pass unexamined here.
    ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    bool wellFormed = true;
    if (type == ondemand::json_type::boolean) {
        wellFormed = !value.get_bool().error();
    } else if (type == ondemand::json_type::number) {
        wellFormed = !value.get_double().error();
    } else if (type == ondemand::json_type::null) {
        bool isNull = false;
        wellFormed = !value.is_null().get(isNull) && isNull;
    }
    return wellFormed ? simdjson::SUCCESS : simdjson::TAPE_ERROR;
}

error_code readText(ondemand::value value, std::optional<std::string>& text) {
    std::string_view read;
    const auto error = value.get_string().get(read);
    text.reset();
    if (error) return error == simdjson::INCORRECT_TYPE ? otherKind(value) : error;
    text.emplace(read);
    return simdjson::SUCCESS;
}

error_code readNumber(ondemand::value value, std::optional<double>& number) {
    double read = 0;
    const auto error = value.get_double().get(read);
    number.reset();
    if (error) return error == simdjson::INCORRECT_TYPE ? otherKind(value) : error;
    if (std::isfinite(read)) number = read;
    return simdjson::SUCCESS;
}

error_code readInteger(ondemand::value value, std::optional<int>& number) {
    std::optional<double> read;
    if (const auto error = readNumber(value, read)) return error;
    number.reset();
    // Tested before the cast, since converting a double outside the range of int is undefined. 2.9
    // gives 2, while 3e9 gives nothing.
    if (read && *read >= std::numeric_limits<int>::min() && *read <= std::numeric_limits<int>::max())
        number = static_cast<int>(*read);
    return simdjson::SUCCESS;
}

error_code readFlag(ondemand::value value, bool& flag) {
    bool read = false;
    const auto error = value.get_bool().get(read);
    // Set on failure too, so a later value that is not a boolean clears an earlier true.
    flag = !error && read;
    return error == simdjson::INCORRECT_TYPE ? otherKind(value) : error;
}

}  // namespace lumra::app
