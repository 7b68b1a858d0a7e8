#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumra::app {

// `bytes` in standard Base64 (A-Z a-z 0-9 + /, padded with "=").
std::string base64Encoded(std::string_view bytes);

// The bytes standard, padded Base64 stands for; none for any other text
// (a character outside the alphabet, a wrong length or padding).
std::optional<std::string> base64Decoded(std::string_view text);

// The length of base64Encoded() of `byteCount` bytes.
constexpr std::uint64_t base64Length(std::uint64_t byteCount) { return 4 * ((byteCount + 2) / 3); }

}  // namespace lumra::app
