/*
 * Converts between raw bytes and padded Base64. Both directions pack a group into one 24-bit
 * number, three bytes on one side and four 6-bit digits on the other, and treat a short last group
 * separately.
 */
#include "app/publish/base64.h"

#include <cstddef>

namespace lumra::app {

std::string base64Encoded(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(static_cast<std::size_t>(base64Length(bytes.size())));
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts through unsigned char keep bytes from 0x80 up from being sign-extended over
        // the rest of the group. "Man" packs to 0x4D616E, whose digits 19, 22, 5 and 46 give
        // "TWFu".
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes remain, and the missing ones count as zero bits: "M" gives "TQ==" and "Ma"
    // gives "TWE=".
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[group >> 18];
        out += kAlphabet[(group >> 12) & 63];
        out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decoded(std::string_view text) {
    const auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least four characters after the length check, so the index size - 2
    // is in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Only the counted padding at the very end reads as zero. Any other "=" reaches
            // value() and fails, so "T===" gives none: its padding counts as 2 and the "=" at k =
            // 1 is no digit.
            const bool padded = last && k >= 4 - padding;
            const int digit = padded ? 0 : value(text[i + k]);
            if (digit < 0) return std::nullopt;
            group = group << 6 | static_cast<std::uint32_t>(digit);
        }
        out += static_cast<char>(group >> 16);
        // Leaves out the bytes that padding stands for: "TQ==" yields one byte, "TWE=" two.
        if (!(last && padding == 2)) out += static_cast<char>((group >> 8) & 0xff);
        if (!(last && padding >= 1)) out += static_cast<char>(group & 0xff);
    }
    return out;
}

}  // namespace lumra::app
