#pragma once

#include <string>

#include "app/agent/json_members.h"

namespace lumra::app {

// How deeply a value written by appendJavaScriptJson may nest; deeper
// values give simdjson::DEPTH_ERROR.
inline constexpr int kMaxJavaScriptJsonDepth = 256;

// Appends `value` to `out` as compact JSON text, exactly as JSON.stringify
// in a JavaScript engine writes what JSON.parse read: members in their
// original order except that array-index keys ("0", "17") come first in
// numeric order, a repeated key keeps its first place and its last value,
// numbers in their shortest form (1.0 → 1, 1e21 → 1e+21), strings with the
// same escapes. Hashes taken of this text then match the ones JavaScript
// code computes.
error_code appendJavaScriptJson(ondemand::value value, std::string& out);

}  // namespace lumra::app
