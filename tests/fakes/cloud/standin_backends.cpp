#include "standin_backends.h"

#include <algorithm>
#include <random>

#include "standin_answers.h"

namespace lumra::fakes {
namespace {

constexpr std::string_view kBackendsRoot = "/backends/";
constexpr std::string_view kRestTables = "/rest/v1/";

std::string randomHex(std::size_t digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string text;
    while (text.size() < digits) text += kDigits[random() % 16];
    return text;
}

StandInOutcome backendNotFound() { return StandInOutcome::json(404, {{"error", "backend_not_found"}}); }

StandInOutcome serviceError(const std::string& error) { return StandInOutcome::json(500, {{"error", error}}); }

// The product id of a query (GET) or of a JSON body (POST), when present.
std::optional<std::string> clientIdOf(const RecordedRequest& request) {
    if (request.method == "GET") return request.queryValue("clientId");
    const auto body = jsonObjectBody(request);
    if (!stringMember(body, "clientId")) return std::nullopt;
    return body["clientId"].get<std::string>();
}

// "/backends/<id>/rest/v1/<table>" split into the backend id and the table.
std::optional<std::pair<std::string, std::string>> probedTable(const std::string& path) {
    if (!path.starts_with(kBackendsRoot)) return std::nullopt;
    const auto idEnd = path.find('/', kBackendsRoot.size());
    if (idEnd == std::string::npos || path.compare(idEnd, kRestTables.size(), kRestTables) != 0) return std::nullopt;
    std::string table = path.substr(idEnd + kRestTables.size());
    if (table.empty() || table.find('/') != std::string::npos) return std::nullopt;
    return std::pair{path.substr(kBackendsRoot.size(), idEnd - kBackendsRoot.size()), std::move(table)};
}

}  // namespace

StandInBackends::StandInBackends() = default;

StandInBackends::~StandInBackends() = default;

std::optional<StandInOutcome> StandInBackends::answer(const RecordedRequest& request, const std::string& baseUrl) {
    const std::string& method = request.method;
    const std::string& path = request.path;
    if (method == "GET" && probedTable(path)) return probe(request);
    if (!path.starts_with("/api/backend/")) return std::nullopt;
    const bool known = (method == "POST" && (path == "/api/backend/provision" || path == "/api/backend/migrate" ||
                                             path == "/api/backend/heartbeat")) ||
                       (method == "GET" && (path == "/api/backend/schema-status" || path == "/api/backend/metrics"));
    if (!known) return std::nullopt;
    if (!signedIn(request)) return unauthorised();
    if (path == "/api/backend/provision") return provision(request, baseUrl);
    if (path == "/api/backend/schema-status") return schemaStatus(request, baseUrl);
    if (path == "/api/backend/migrate") return migrate(request);
    if (path == "/api/backend/heartbeat") return heartbeat(request);
    return metrics(request);
}

StandInOutcome StandInBackends::provision(const RecordedRequest& request, const std::string& baseUrl) {
    const auto body = jsonObjectBody(request);
    const bool valid = stringMember(body, "clientId") && !body["clientId"].get<std::string>().empty() &&
                       body.contains("auth") && body["auth"].is_object() && body["auth"].contains("anonymous") &&
                       body["auth"]["anonymous"].is_boolean() &&
                       (!body.contains("productName") || body["productName"].is_string());
    if (!valid) return badRequest("clientId and auth.anonymous required");
    const auto clientId = body["clientId"].get<std::string>();

    std::lock_guard lock(mutex_);
    bool created = false;
    const Backend* backend = backendOf(clientId);
    if (!backend) {
        if (auto started = startCluster(); !started.ok()) return serviceError(started.error());
        Backend fresh{randomHex(16), "", "anon-" + randomHex(32)};
        fresh.database = "b_" + fresh.id;
        if (auto made = cluster_->createDatabase(fresh.database); !made.ok()) return serviceError(made.error());
        backend = &(backends_[clientId] = std::move(fresh));
        created = true;
    }
    return StandInOutcome::json(200, {{"status", "active"},
                                      {"url", baseUrl + std::string(kBackendsRoot) + backend->id},
                                      {"anonKey", backend->anonKey},
                                      {"created", created}});
}

StandInOutcome StandInBackends::schemaStatus(const RecordedRequest& request, const std::string& baseUrl) {
    const auto clientId = clientIdOf(request);
    if (!clientId) return badRequest("clientId required");
    std::lock_guard lock(mutex_);
    const Backend* backend = backendOf(*clientId);
    if (!backend) return backendNotFound();
    auto tables = cluster_->publicTables(backend->database);
    if (!tables.ok()) return serviceError(tables.error());
    return StandInOutcome::json(200, {{"managedUrl", baseUrl + std::string(kBackendsRoot) + backend->id},
                                      {"anonKey", backend->anonKey},
                                      {"tables", tables.value()}});
}

StandInOutcome StandInBackends::migrate(const RecordedRequest& request) {
    const auto body = jsonObjectBody(request);
    if (!stringMember(body, "clientId") || !stringMember(body, "sql")) return badRequest("clientId and sql required");
    std::lock_guard lock(mutex_);
    const Backend* backend = backendOf(body["clientId"].get<std::string>());
    if (!backend) return backendNotFound();
    if (auto applied = cluster_->execute(backend->database, body["sql"].get<std::string>()); !applied.ok())
        return badRequest(applied.error());
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome StandInBackends::heartbeat(const RecordedRequest& request) {
    const auto clientId = clientIdOf(request);
    if (!clientId) return badRequest("clientId required");
    std::lock_guard lock(mutex_);
    if (!backendOf(*clientId)) return backendNotFound();
    return StandInOutcome::json(200, {{"ok", true}});
}

// The product's own error log grouped like the service's dashboard: the most
// frequent flow and message first.
StandInOutcome StandInBackends::metrics(const RecordedRequest& request) {
    const auto clientId = clientIdOf(request);
    if (!clientId) return badRequest("clientId required");
    std::lock_guard lock(mutex_);
    const Backend* backend = backendOf(*clientId);
    if (!backend) return backendNotFound();
    const auto tables = cluster_->publicTables(backend->database);
    if (!tables.ok()) return serviceError(tables.error());
    if (std::ranges::find(tables.value(), "app_error_logs") == tables.value().end())
        return StandInOutcome::json(200, {{"errors", nlohmann::json::array()}});
    auto errors = cluster_->rows(backend->database, R"sql(
SELECT flow, message, count(*) AS count FROM public.app_error_logs
GROUP BY flow, message ORDER BY count(*) DESC, flow, message)sql");
    if (!errors.ok()) return serviceError(errors.error());
    return StandInOutcome::json(200, {{"errors", errors.value()}});
}

// Answers like the backend's REST layer: an empty list for a table the
// catalogue has, its "not in the schema cache" error for any other.
StandInOutcome StandInBackends::probe(const RecordedRequest& request) {
    const auto [id, table] = *probedTable(request.path);
    std::lock_guard lock(mutex_);
    const auto found = std::ranges::find_if(backends_, [&](const auto& entry) { return entry.second.id == id; });
    if (found == backends_.end()) return StandInOutcome::json(404, {{"error", "not_found"}});
    const Backend& backend = found->second;
    if (request.header("apikey") != backend.anonKey)
        return StandInOutcome::json(401, {{"message", "Invalid API key"}});
    const auto tables = cluster_->publicTables(backend.database);
    if (!tables.ok()) return StandInOutcome::json(500, {{"message", tables.error()}});
    if (std::ranges::find(tables.value(), table) != tables.value().end()) return StandInOutcome{200, "[]"};
    return StandInOutcome::json(404, {{"code", "PGRST205"},
                                      {"message", "Could not find the table 'public." + table + "' in the schema cache"}});
}

Status StandInBackends::drop(const std::string& clientId) {
    std::lock_guard lock(mutex_);
    const auto found = backends_.find(clientId);
    if (found == backends_.end()) return fail("no backend for " + clientId);
    if (auto dropped = cluster_->dropDatabase(found->second.database); !dropped.ok()) return dropped;
    backends_.erase(found);
    return success();
}

Result<nlohmann::json> StandInBackends::rows(const std::string& clientId, const std::string& sql) {
    std::lock_guard lock(mutex_);
    const Backend* backend = backendOf(clientId);
    if (!backend) return Error("no backend for " + clientId);
    return cluster_->rows(backend->database, sql);
}

const StandInBackends::Backend* StandInBackends::backendOf(const std::string& clientId) const {
    const auto found = backends_.find(clientId);
    return found == backends_.end() ? nullptr : &found->second;
}

Status StandInBackends::startCluster() {
    if (cluster_) return success();
    auto started = PostgresCluster::start();
    if (!started.ok()) return fail("the backends' database cluster did not start: " + started.error());
    cluster_ = std::move(started).value();
    return success();
}

}  // namespace lumra::fakes
