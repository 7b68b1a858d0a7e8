/*
 * Writes random bytes as hexadecimal text, two digits per byte with the high half first, so 0xA7
 * becomes "a7".
 */
#include "host/editserver/hex_id.h"

#include "platform/random_source.h"

namespace lumra::host {

std::optional<std::string> newHexId() {
    auto bytes = platform::randomBytes(24);
    if (!bytes) return std::nullopt;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(48);
    for (unsigned char byte : bytes.value()) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace lumra::host
