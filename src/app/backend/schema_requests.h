#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backend/backend_context.h"
#include "common/result.h"

namespace lumra::app {

// The managed backend's address is gone: the caller provisions again and
// applies every migration, or reports the failure.
inline constexpr std::string_view kBackendMissing = "backend-missing";
inline constexpr std::string_view kMigrationRefused = "Şema uygulanamadı";

// Applies `sql` to `clientId`'s managed backend in one request. Fails with
// kBackendMissing on 404, else with the answer's `error` (or
// kMigrationRefused) and the status, or with the transport's text; without
// a token with "Lumra token yok".
Status applyMigrationSql(const BackendContext& context, std::string_view clientId, std::string_view sql);

// What the service says about the managed backend. `tables` keeps only text
// entries.
struct SchemaStatus {
    std::string managedUrl;
    std::string anonKey;
    std::vector<std::string> tables;
};

// The service's own error-log table, not part of a product's schema.
inline constexpr std::string_view kErrorLogTable = "app_error_logs";

// Up to three attempts 1500 ms apart; 401, 403, 404 and 409 end at once. None
// when no attempt gave an answer with a text `managedUrl`, a text `anonKey`
// and a list `tables`.
std::optional<SchemaStatus> readSchemaStatus(const BackendContext& context, std::string_view clientId);

}  // namespace lumra::app
