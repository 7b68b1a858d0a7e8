#pragma once

#include <string>
#include <string_view>

namespace lumra {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// `bytes` as UTF-8 with every maximal ill-formed subsequence replaced by one
// U+FFFD, the way most decoders do it.
std::string toUtf8Lossy(std::string_view bytes);

}  // namespace lumra
