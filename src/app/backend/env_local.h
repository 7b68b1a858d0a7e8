#pragma once

#include <optional>
#include <string>

#include "app/backend/backend_context.h"
#include "common/result.h"

namespace lumra::app {

// The product's connection file, ".env.local" in its folder: the values of
// `VITE_SUPABASE_URL=` and `VITE_SUPABASE_ANON_KEY=` (trimmed, empty when
// absent). Unreadable or missing: both empty.
BackendConnection readEnvLocal(const std::string& folder);

// The connection when both values are present.
std::optional<BackendConnection> localConnection(const std::string& folder);

// Whether the file already carries the payments address line
// (`VITE_LUMRA_CHECKOUT_URL=`).
bool envLocalHasCheckout(const std::string& folder);

// Writes the two connection lines, each ended by a newline, first; every
// other line the file had is kept after them, in its order. Written to a
// temporary file that replaces the old one, so the file is never half
// written. A file that exists but cannot be read is not replaced (its other
// lines would be lost). `payments` (the product takes payments) does not
// change the file.
Status writeEnvLocal(const std::string& folder, const BackendConnection& connection, bool payments);

}  // namespace lumra::app
