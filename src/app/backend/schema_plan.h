#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/backend/backend_context.h"

namespace lumra::app {

// What a publish does about the product's schema: apply every migration to
// the managed backend, and/or point ".env.local" at the managed backend.
struct SchemaPlan {
    bool migrateManaged = false;
    std::optional<BackendConnection> repointTo;
    bool operator==(const SchemaPlan&) const = default;
};

// Compares the local connection with the service's managed backend; when
// either cannot be read nothing changes.
SchemaPlan publishSchemaPlan(const BackendContext& context, const std::string& folder, std::string_view clientId);

}  // namespace lumra::app
