#include "common/utf8.h"

#include <cstdint>
#include <cstring>

namespace lumra {
namespace {

// Length of the well-formed sequence starting at `i`, or 0 when the bytes there
// do not start one. For an ill-formed sequence `validPrefix` receives how many
// bytes belong to its maximal valid prefix (at least 1), so the caller can skip them.
size_t sequenceLength(std::string_view s, size_t i, size_t& validPrefix) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t lead = byte(i);
    validPrefix = 1;
    if (lead < 0x80) return 1;

    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return 0;
        const uint8_t b = byte(i + k);
        const bool inRange = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
        if (!inRange) return 0;
        validPrefix = k + 1;
    }
    return need + 1;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Most output is plain ASCII: skip it eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        size_t prefix = 0;
        const size_t n = sequenceLength(bytes, i, prefix);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string toUtf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t prefix = 0;
        const size_t n = sequenceLength(bytes, i, prefix);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i += prefix;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace lumra
