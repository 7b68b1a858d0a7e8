/*
 * Writes a parsed value back as compact text by walking it recursively: appendValue picks the form
 * by kind and calls itself for list elements, and appendObject calls it for members. Lists are
 * written straight to `out`, but an object's members go to texts of their own first, since a later
 * duplicate can replace one and the final order is known only at the end. The depth passed down
 * limits the recursion.
 */
#include "app/agent/javascript_json.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/json_text.h"

namespace lumra::app {
namespace {

// ECMAScript's Number::toString: the shortest digits that read back as the
// same double, placed in plain or exponent form by the position of the
// decimal point.
void appendNumber(std::string& out, double number) {
    // Zero skips the digit handling below, which would keep the sign of -0.
    if (number == 0) {  // -0 too
        out += '0';
        return;
    }
    char buffer[32];
    // Without a precision, to_chars gives the shortest digits that read back the same, such as
    // "1.2345e+02" for 123.45. The longest double takes 24 characters, so the buffer suffices.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const auto e = text.find('e');
    std::string digits(1, text.front());
    if (e > 1) digits.append(text.substr(2, e - 2));
    const int k = static_cast<int>(digits.size());
    // `k` is the number of digits and `n` the place of the decimal point, counted from the first
    // digit. 123.45 has k = 5 and n = 3 and becomes "123.45"; 1200 has k = 2 and n = 4 and gets
    // two zeros; 0.000001 has n = -5 and gets five zeros after "0."; 1e-7 has n = -6 and takes the
    // exponent form.
    const int n = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits.front();
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += n - 1 < 0 ? "e-" : "e+";
        out += std::to_string(std::abs(n - 1));
    }
}

// A key that JavaScript treats as an array index: a canonical decimal
// number below 2^32 - 1.
std::optional<std::uint32_t> arrayIndexOf(std::string_view key) {
    // Index keys have at most ten digits, so the 64-bit sum below cannot overflow. "0" passes, but
    // "01" stays a named key.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key.front() == '0')) return std::nullopt;
    std::uint64_t index = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (index >= 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(index);
}

error_code appendValue(ondemand::value value, std::string& out, int depth);

error_code appendObject(ondemand::object& object, std::string& out, int depth) {
    struct Member {
        std::string_view key;  // lives in the parser's buffer until the next line
        std::string text;
    };
    std::vector<Member> members;
    const auto error = forEachMember(object, [&](std::string_view key, ondemand::value member) {
        std::string text;
        if (const auto failed = appendValue(member, text, depth + 1)) return failed;
        // Keys are compared unescaped. {"a":1,"b":2,"a":3} ends as {"a":3,"b":2}.
        const auto same = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.key == key; });
        if (same != members.end()) same->text = std::move(text);
        else members.push_back({key, std::move(text)});
        return simdjson::SUCCESS;
    });
    if (error) return error;
    // Stable, so that named keys keep their order: "b", "10", "2", "a" becomes "2", "10", "b", "a"
    // after the sort. The sort need not be stable, as no two index keys are equal.
    const auto named = std::stable_partition(members.begin(), members.end(),
                                             [](const Member& m) { return arrayIndexOf(m.key).has_value(); });
    std::sort(members.begin(), named,
              [](const Member& a, const Member& b) { return *arrayIndexOf(a.key) < *arrayIndexOf(b.key); });
    out += '{';
    for (auto member = members.begin(); member != members.end(); ++member) {
        if (member != members.begin()) out += ',';
        appendJsonString(out, member->key);
        out += ':';
        out += member->text;
    }
    out += '}';
    return simdjson::SUCCESS;
}

error_code appendValue(ondemand::value value, std::string& out, int depth) {
    // The outermost value has depth 0, so one at depth 256 is still written.
    if (depth > kMaxJavaScriptJsonDepth) return simdjson::DEPTH_ERROR;
    ondemand::json_type type;
    if (const auto error = value.type().get(type)) return error;
    switch (type) {
        case ondemand::json_type::object: {
            ondemand::object object;
            if (const auto error = value.get_object().get(object)) return error;
            return appendObject(object, out, depth);
        }
        case ondemand::json_type::array: {
            out += '[';
            bool first = true;
            const auto error = forEachElement(value, [&](ondemand::value element) {
                if (!std::exchange(first, false)) out += ',';
                return appendValue(element, out, depth + 1);
            });
            out += ']';
            return error;
        }
        case ondemand::json_type::string: {
            std::string_view text;
            if (const auto error = value.get_string().get(text)) return error;
            appendJsonString(out, text);
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::number: {
            double number = 0;
            // Integers go through double too and lose what JavaScript loses: 9007199254740993 is
            // written as 9007199254740992.
            if (const auto error = value.get_double().get(number)) return error;
            appendNumber(out, number);
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::boolean: {
            bool flag = false;
            if (const auto error = value.get_bool().get(flag)) return error;
            out += flag ? "true" : "false";
            return simdjson::SUCCESS;
        }
        case ondemand::json_type::null: {
            bool isNull = false;
            if (const auto error = value.is_null().get(isNull)) return error;
            // The type is judged by the first character alone, so a literal such as "nul" can get
            // this far.
            if (!isNull) return simdjson::N_ATOM_ERROR;
            out += "null";
            return simdjson::SUCCESS;
        }
    }
    return simdjson::INCORRECT_TYPE;
}

}  // namespace

error_code appendJavaScriptJson(ondemand::value value, std::string& out) { return appendValue(value, out, 0); }

}  // namespace lumra::app
