/*
 * Builds an id from 16 random bytes: two of them are stamped with the UUID version and variant,
 * then all are written as lower-case hex with dashes, 36 characters in total.
 */
#include "app/foundation/random_id.h"

#include <array>
#include <stdexcept>

#include "platform/random_source.h"

namespace lumra::app {

std::string newUuid() {
    auto bytes = platform::randomBytes(16);
    if (!bytes.ok()) throw std::runtime_error("no random bytes for a new id: " + bytes.error());
    std::string raw = std::move(bytes).value();
    raw[6] = static_cast<char>((raw[6] & 0x0F) | 0x40);  // version 4
    // The top two bits become 10, so 0xFF turns into 0xBF.
    raw[8] = static_cast<char>((raw[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                               '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        // Where char is signed, a byte above 0x7F would otherwise be negative and index outside
        // kHex.
        const auto byte = static_cast<unsigned char>(raw[i]);
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    return text;
}

}  // namespace lumra::app
