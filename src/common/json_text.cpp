/*
 * Writes JSON text in two ways. Whole documents go through the library's own writer. Single
 * strings are scanned against a compile-time table, so only flagged bytes reach the escape switch.
 */
#include "common/json_text.h"

#include <array>

namespace lumra {
namespace {

// Bytes that a JSON string cannot hold as they are.
constexpr std::array<bool, 256> kNeedsEscape = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    table['"'] = table['\\'] = true;
    return table;
}();

void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
    }
}

}  // namespace

std::string jsonText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    size_t plainStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Without the cast, bytes from 0x80 up could index the table out of range.
        const auto c = static_cast<unsigned char>(text[i]);
        if (!kNeedsEscape[c]) [[likely]]
            continue;
        // Copies the pending plain run in one append: for a"b, i is 1, so a goes out before the
        // escape.
        out.append(text.data() + plainStart, i - plainStart);
        appendEscaped(out, c);
        plainStart = i + 1;
    }
    out.append(text.data() + plainStart, text.size() - plainStart);
    out += '"';
}

}  // namespace lumra
