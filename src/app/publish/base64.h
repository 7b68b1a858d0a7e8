#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumra::app {

// `bytes` in standard Base64 (A-Z a-z 0-9 + /, padded with "=").
std::string base64Encoded(std::string_view bytes);

// The length of base64Encoded() of `byteCount` bytes.
constexpr std::uint64_t base64Length(std::uint64_t byteCount) { return 4 * ((byteCount + 2) / 3); }

}  // namespace lumra::app
