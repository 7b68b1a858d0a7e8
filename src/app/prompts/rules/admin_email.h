#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The admin address in the one form the product may seed: trimmed,
// lower-cased and of the simple e-mail shape (local part of a-z, 0-9 and
// . _ % + -, an at sign, a domain of a-z, 0-9, dots and hyphens ending in a
// dot and at least two letters). Anything else answers empty.
std::string normalizedAdminEmail(std::string_view raw);

}  // namespace lumra::app
