#include "app/backend/schema_plan.h"

#include <algorithm>

#include "app/backend/env_local.h"
#include "app/backend/schema_requests.h"
#include "app/backend/table_probe.h"
#include "app/workspace/unicode_text.h"
#include "common/ascii_case.h"

namespace lumra::app {
namespace {

enum class LocalSchema { Unknown, HasSchema, Empty };

// Two spellings of one address ("https://X.example.co/" and
// "https://x.example.co") are the same backend.
std::string comparableAddress(std::string_view url) {
    auto address = trimmed(url);
    while (address.ends_with('/')) address.pop_back();
    return asciiLower(address);
}

LocalSchema localSchema(const BackendContext& context, const BackendConnection& local,
                        const std::vector<std::string>& productTables) {
    std::vector<std::string> tables{std::string(kErrorLogTable)};
    tables.insert(tables.end(), productTables.begin(), productTables.end());
    switch (probeTables(context.http, context.clock, local, tables, context.stop)) {
        case ProbeSummary::Ok:
        case ProbeSummary::Partial: return LocalSchema::HasSchema;
        case ProbeSummary::Empty: return LocalSchema::Empty;
        case ProbeSummary::NoBackend:
        case ProbeSummary::Unknown: break;
    }
    return LocalSchema::Unknown;
}

}  // namespace

SchemaPlan publishSchemaPlan(const BackendContext& context, const std::string& folder, std::string_view clientId) {
    SchemaPlan plan;
    const auto local = localConnection(folder);
    if (!local) return plan;
    const auto status = readSchemaStatus(context, clientId);
    if (!status || status->managedUrl.empty()) return plan;

    std::vector<std::string> productTables = status->tables;
    std::erase(productTables, std::string(kErrorLogTable));
    const bool managedHasSchema = !productTables.empty();
    const bool managedEmpty = status->tables.empty();
    const bool drift = comparableAddress(local->url) != comparableAddress(status->managedUrl);

    if (!drift) {
        plan.migrateManaged = managedEmpty;
        return plan;
    }
    // The product points at another backend than the one the service
    // manages. Only when the managed one holds the schema and the local one
    // is known to be bare is the product moved over; anything less certain
    // leaves the user's data where it is.
    if (managedHasSchema && localSchema(context, *local, productTables) == LocalSchema::Empty)
        plan.repointTo = BackendConnection{status->managedUrl, status->anonKey};
    return plan;
}

}  // namespace lumra::app
