/*
 * Cuts a note to its length limit and trims it in one pass over the UTF-8 bytes. trimmedNote()
 * steps by character, taking the length from the lead byte and testing the decoded value for white
 * space, and copies only the byte range it keeps.
 */
#include "host/editserver/note_text.h"

#include <algorithm>
#include <cstdint>

namespace lumra::host {
namespace {

// Length of the UTF-8 sequence that starts with `lead`.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

std::uint32_t decodeAt(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    switch (length) {
        case 1: return byte(0);
        case 2: return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
        // The bytes E2 80 83 give 0x2000 | 0 | 0x03 = 0x2003, which counts as white space.
        case 3: return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        default: return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
    }
}

// The Unicode White_Space property.
bool isWhiteSpace(std::uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string trimmedNote(std::string_view text) {
    std::size_t begin = std::string_view::npos;  // first byte after leading white space
    std::size_t end = 0;                         // one past the last character that is not white space
    std::size_t at = 0;
    // Leading white space counts towards the limit, so 4000 spaces followed by a word give an
    // empty note.
    for (std::size_t count = 0; at < text.size() && count < kMaxNoteChars; ++count) {
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        if (!isWhiteSpace(decodeAt(text, at, length))) {
            if (begin == std::string_view::npos) begin = at;
            // Moves only past visible characters, so white space inside the note stays and a
            // trailing run is left out.
            end = at + length;
        }
        at += length;
    }
    if (begin == std::string_view::npos) return {};
    return std::string(text.substr(begin, end - begin));
}

}  // namespace lumra::host
