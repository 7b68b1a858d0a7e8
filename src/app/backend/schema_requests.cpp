/*
 * Talks to the service about a product's database: one function applies SQL, the other reads which
 * backend is managed and which tables it has. They treat failure differently. Applying is a single
 * attempt that returns the reason it failed, while reading is retried and gives no reason, only an
 * empty result. publishSchemaPlan builds its decision on the reading.
 */
#include "app/backend/schema_requests.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/backend/backend_pause.h"
#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/response_error.h"
#include "app/cloud/url_encoding.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;

// Applying a product's whole schema to a remote database may take a while.
constexpr std::chrono::milliseconds kMigrateTimeout = 120s;

// Pauses fall only between attempts, so three attempts wait at most 3 s on top of the requests
// themselves.
constexpr int kSchemaStatusAttempts = 3;
constexpr std::chrono::milliseconds kSchemaStatusPause = 1500ms;

// Statuses after which asking again cannot help: the token, the product or
// its backend is not what the service accepts.
bool isFinalRefusal(long status) { return status == 401 || status == 403 || status == 404 || status == 409; }

// The three fields must have the right type but may be empty; publishSchemaPlan itself checks for
// an empty managedUrl. An empty table list is a valid answer and differs from no answer.
std::optional<SchemaStatus> schemaStatusOf(const std::string& text) {
    const auto body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const auto managedUrl = body.find("managedUrl");
    const auto anonKey = body.find("anonKey");
    const auto tables = body.find("tables");
    if (managedUrl == body.end() || !managedUrl->is_string() || anonKey == body.end() || !anonKey->is_string() ||
        tables == body.end() || !tables->is_array())
        return std::nullopt;
    SchemaStatus status{managedUrl->get<std::string>(), anonKey->get<std::string>(), {}};
    // An entry that is not text is skipped and does not spoil the rest.
    for (const auto& table : *tables)
        if (table.is_string()) status.tables.push_back(table.get<std::string>());
    return status;
}

}  // namespace

Status applyMigrationSql(const BackendContext& context, std::string_view clientId, std::string_view sql) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return fail(headers.error());
    // Sent once, with no retry here: after a transport error it is not known whether the service
    // already ran the SQL.
    const auto result = context.http.send({
        .method = "POST",
        .url = context.cloud.url(endpoints::kBackendMigrate),
        .headers = std::move(headers).value(),
        .body = jsonText({{"clientId", clientId}, {"sql", sql}}),
        .timeout = kMigrateTimeout,
    });
    if (const auto* error = std::get_if<TransportError>(&result)) return fail(error->message);
    const auto& response = std::get<HttpResponse>(result);
    if (response.successful()) return success();
    // Handled before the general refusal so that the caller gets exactly this text to compare
    // with, without a status or the service's own wording.
    if (response.status == 404) return fail(std::string(kBackendMissing));
    return raiseResponseError(response, kMigrationRefused);
}

std::optional<SchemaStatus> readSchemaStatus(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return std::nullopt;
    const HttpRequest request{
        .method = "GET",
        .url = context.cloud.url(std::string(endpoints::kBackendSchemaStatus) + "?clientId=" +
                                 encodeUriComponent(clientId)),
        .headers = std::move(headers).value(),
    };
    for (int attempt = 1; attempt <= kSchemaStatusAttempts; ++attempt) {
        // The first attempt goes out at once. A Stop during a later pause gives up the reading.
        if (attempt > 1 && !pauseUnlessStopped(context.clock, context.stop, kSchemaStatusPause)) return std::nullopt;
        const auto result = context.http.send(request);
        const auto* response = std::get_if<HttpResponse>(&result);
        // A transport error uses up one attempt, just as a status such as 500 does further down.
        if (!response) continue;
        // A successful answer ends the loop even when its body cannot be used; only failures are
        // asked again.
        if (response->successful()) return schemaStatusOf(response->body);
        if (isFinalRefusal(response->status)) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace lumra::app
