/*
 * Answers the backend endpoints from real PostgreSQL databases, one for each provisioned product.
 * The public entry point picks a handler by method and path; the handler checks its input, takes
 * mutex_, looks up the product's entry in backends_ and, where it needs data, queries the cluster.
 * Provisioning is what adds entries, and it starts the cluster first, so an entry in backends_
 * implies that cluster_ is set; the other methods use cluster_ without a check for that reason.
 * The lookup and start helpers take no lock themselves and rely on their caller holding mutex_.
 */
#include "standin_backends.h"

#include <algorithm>
#include <random>

#include "standin_answers.h"

namespace lumra::fakes {
namespace {

constexpr std::string_view kBackendsRoot = "/backends/";
// Starts with the slash that ends the backend id, so it is compared from that slash on, not from
// the character after it.
constexpr std::string_view kRestTables = "/rest/v1/";

// Draws each digit from the system's random source. The range of random() is a multiple of 16, so
// the remainder favours no digit.
std::string randomHex(std::size_t digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string text;
    while (text.size() < digits) text += kDigits[random() % 16];
    return text;
}

StandInOutcome backendNotFound() { return StandInOutcome::json(404, {{"error", "backend_not_found"}}); }

// Used when the cluster or one of its queries fails, as opposed to badRequest for input the caller
// can correct.
StandInOutcome serviceError(const std::string& error) { return StandInOutcome::json(500, {{"error", error}}); }

// A table name of the catalogue as an SQL identifier.
std::string quotedName(const std::string& name) {
    // Doubling each inner quote keeps the name one identifier: a"b becomes "a""b". Quoting also
    // preserves upper case, which PostgreSQL would otherwise fold to lower case.
    std::string quoted = "\"";
    for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// The product id of a query (GET) or of a JSON body (POST), when present.
std::optional<std::string> clientIdOf(const RecordedRequest& request) {
    // An empty id passes through here; since provisioning refuses empty ids, the lookup that
    // follows finds no backend for it.
    if (request.method == "GET") return request.queryValue("clientId");
    const auto body = jsonObjectBody(request);
    // A body that is not a JSON object arrives here as null, which stringMember rejects, so
    // malformed JSON and a missing id give the same result.
    if (!stringMember(body, "clientId")) return std::nullopt;
    return body["clientId"].get<std::string>();
}

// "/backends/<id>/rest/v1/<table>" split into the backend id and the table.
std::optional<std::pair<std::string, std::string>> probedTable(const std::string& path) {
    if (!path.starts_with(kBackendsRoot)) return std::nullopt;
    // For /backends/ab12/rest/v1/notes the root is 10 characters long, idEnd is 14, the 9
    // characters of kRestTables match from there, and the table is what follows from 23: notes.
    const auto idEnd = path.find('/', kBackendsRoot.size());
    if (idEnd == std::string::npos || path.compare(idEnd, kRestTables.size(), kRestTables) != 0) return std::nullopt;
    std::string table = path.substr(idEnd + kRestTables.size());
    // A deeper path is not a table probe, so it yields nothing rather than a table name containing
    // a slash.
    if (table.empty() || table.find('/') != std::string::npos) return std::nullopt;
    return std::pair{path.substr(kBackendsRoot.size(), idEnd - kBackendsRoot.size()), std::move(table)};
}

}  // namespace

StandInBackends::StandInBackends() = default;

StandInBackends::~StandInBackends() = default;

std::optional<StandInOutcome> StandInBackends::answer(const RecordedRequest& request, const std::string& baseUrl) {
    const std::string& method = request.method;
    const std::string& path = request.path;
    // Comes before the sign-in check because a probe carries the backend's own key in the apikey
    // header, which probe() compares itself.
    if (method == "GET" && probedTable(path)) return probe(request);
    if (!path.starts_with("/api/backend/")) return std::nullopt;
    const bool known = (method == "POST" && (path == "/api/backend/provision" || path == "/api/backend/migrate" ||
                                             path == "/api/backend/heartbeat" || path == "/api/backend/export")) ||
                       (method == "GET" && (path == "/api/backend/schema-status" || path == "/api/backend/metrics"));
    // Unknown paths leave before the sign-in check, so they yield no answer instead of a 401. This
    // includes /api/backend/custom-domain, which shares the prefix but is answered by
    // StandInDomains.
    if (!known) return std::nullopt;
    if (!signedIn(request)) return unauthorised();
    if (path == "/api/backend/provision") return provision(request, baseUrl);
    if (path == "/api/backend/schema-status") return schemaStatus(request, baseUrl);
    if (path == "/api/backend/migrate") return migrate(request);
    if (path == "/api/backend/heartbeat") return heartbeat(request);
    if (path == "/api/backend/export") return exportData(request);
    return metrics(request);
}

StandInOutcome StandInBackends::provision(const RecordedRequest& request, const std::string& baseUrl) {
    const auto body = jsonObjectBody(request);
    // The order of the tests matters: body is const, and operator[] on a const JSON object
    // requires the key to exist, so each contains() has to precede the access it guards.
    // productName may be absent but must be a string when given.
    const bool valid = stringMember(body, "clientId") && !body["clientId"].get<std::string>().empty() &&
                       body.contains("auth") && body["auth"].is_object() && body["auth"].contains("anonymous") &&
                       body["auth"]["anonymous"].is_boolean() &&
                       (!body.contains("productName") || body["productName"].is_string());
    if (!valid) return badRequest("clientId and auth.anonymous required");
    const auto clientId = body["clientId"].get<std::string>();

    // Held from the lookup to the insertion, so two simultaneous requests for one product cannot
    // both find it missing and create two databases.
    std::lock_guard lock(mutex_);
    bool created = false;
    // Provisioning is repeatable: a second call for the same product returns the same url and
    // anonKey, with created false.
    const Backend* backend = backendOf(clientId);
    if (!backend) {
        if (auto started = startCluster(); !started.ok()) return serviceError(started.error());
        // The database name derives from the random id, never from clientId. The remaining fields
        // keep their defaults: no revenue and no export yet.
        Backend fresh{randomHex(16), "", "anon-" + randomHex(32)};
        fresh.database = "b_" + fresh.id;
        if (auto made = cluster_->createDatabase(fresh.database); !made.ok()) return serviceError(made.error());
        // The entry is stored only once its database exists. If creation fails nothing is
        // remembered, and the next request tries again with a new id.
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
    // Read from the database on every call, so tables made or removed by a migration show up in
    // the next answer without any bookkeeping here.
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
    // A failing statement is reported as a 400 with PostgreSQL's message, because the SQL came
    // from the caller; nothing of the migration stays applied.
    if (auto applied = cluster_->execute(backend->database, body["sql"].get<std::string>()); !applied.ok())
        return badRequest(applied.error());
    return StandInOutcome::json(200, {{"ok", true}});
}

StandInOutcome StandInBackends::heartbeat(const RecordedRequest& request) {
    const auto clientId = clientIdOf(request);
    if (!clientId) return badRequest("clientId required");
    std::lock_guard lock(mutex_);
    // Only the backend's existence is checked; the heartbeat itself is not recorded.
    if (!backendOf(*clientId)) return backendNotFound();
    return StandInOutcome::json(200, {{"ok", true}});
}

// The product's numbers from its own database: the users of its auth
// schema, the records of each public table and its error log of the last
// 7 days grouped like the service's dashboard, the most frequent flow and
// message first. Revenue only when a test reported some.
StandInOutcome StandInBackends::metrics(const RecordedRequest& request) {
    const auto clientId = clientIdOf(request);
    if (!clientId) return badRequest("clientId required");
    std::lock_guard lock(mutex_);
    const Backend* backend = backendOf(*clientId);
    if (!backend) return backendNotFound();
    auto answer = nlohmann::json::object();
    // The alias newUsers7d is quoted because PostgreSQL would otherwise return it as newusers7d.
    const auto users = cluster_->rows(backend->database, R"sql(
SELECT count(*) AS users, count(*) FILTER (WHERE created_at > now() - interval '7 days') AS "newUsers7d"
FROM auth.users)sql");
    if (!users.ok()) return serviceError(users.error());
    // An aggregate without GROUP BY yields exactly one row even for an empty table, so at(0) finds
    // it. Its columns become members of the answer, such as users 3 and newUsers7d 1.
    answer.update(users.value().at(0));
    if (!backend->revenue.is_null()) answer["revenue"] = backend->revenue;

    const auto tables = cluster_->publicTables(backend->database);
    if (!tables.ok()) return serviceError(tables.error());
    answer["tables"] = nlohmann::json::array();
    for (const auto& table : tables.value()) {
        // The table name has to be spliced into the text as a quoted identifier. One failing count
        // fails the whole answer, so partial metrics are not returned.
        const auto counted = cluster_->rows(backend->database, "SELECT count(*) AS count FROM public." + quotedName(table));
        if (!counted.ok()) return serviceError(counted.error());
        answer["tables"].push_back({{"name", table}, {"count", counted.value().at(0).at("count")}});
    }

    answer["errors"] = nlohmann::json::array();
    // The log table exists only if the product's migrations made it. Without it the answer keeps
    // an empty errors list, where a query would fail.
    if (std::ranges::find(tables.value(), "app_error_logs") == tables.value().end())
        return StandInOutcome::json(200, answer);
    // Looks up whether created_at exists before choosing the query, since naming a missing column
    // would make the statement fail.
    const auto dated = cluster_->rows(backend->database, R"sql(
SELECT 1 FROM information_schema.columns
WHERE table_schema = 'public' AND table_name = 'app_error_logs' AND column_name = 'created_at')sql");
    if (!dated.ok()) return serviceError(dated.error());
    // A log without dates counts every row as recent and names no last time.
    auto errors = cluster_->rows(backend->database, dated.value().empty() ? R"sql(
SELECT flow, message, count(*) AS count FROM public.app_error_logs
GROUP BY flow, message ORDER BY count(*) DESC, flow, message)sql"
                                                                          : R"sql(
SELECT flow, message, count(*) AS count,
       to_char(max(created_at) AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"') AS "lastAt"
FROM public.app_error_logs WHERE created_at > now() - interval '7 days'
GROUP BY flow, message ORDER BY count(*) DESC, flow, message)sql");
    if (!errors.ok()) return serviceError(errors.error());
    answer["errors"] = std::move(errors).value();
    return StandInOutcome::json(200, answer);
}

// Every row of every public table of the product's backend, by table, as a
// file to save; a product without a backend answers the service's reason.
StandInOutcome StandInBackends::exportData(const RecordedRequest& request) {
    const auto clientId = clientIdOf(request);
    if (!clientId) return badRequest("clientId required");
    std::lock_guard lock(mutex_);
    Backend* backend = backendOf(*clientId);
    if (!backend) return StandInOutcome::json(200, {{"reason", "no-backend"}});
    const auto now = std::chrono::steady_clock::now();
    // With the window of 60 seconds, a repeat after 59 seconds gets the 429 and one after exactly
    // 60 goes through. The steady clock keeps this unaffected by changes to the system time.
    if (backend->exportedAt && now - *backend->exportedAt < kExportWindow)
        return StandInOutcome::json(429, {{"error", "rate_limited"}});
    const auto tables = cluster_->publicTables(backend->database);
    if (!tables.ok()) return serviceError(tables.error());
    // Starts as an object so that a backend without tables exports an empty object rather than
    // null.
    auto data = nlohmann::json::object();
    for (const auto& table : tables.value()) {
        auto rows = cluster_->rows(backend->database, "SELECT * FROM public." + quotedName(table));
        if (!rows.ok()) return serviceError(rows.error());
        data[table] = std::move(rows).value();
    }
    // Set only after every table was read, so a failed export does not use up the window and can
    // be repeated at once. The time is the one taken before reading began.
    backend->exportedAt = now;
    return {200, nlohmann::json{{"tables", data}}.dump(2), "application/octet-stream"};
}

Status StandInBackends::reportRevenue(const std::string& clientId, nlohmann::json revenue) {
    std::lock_guard lock(mutex_);
    const auto found = backends_.find(clientId);
    if (found == backends_.end()) return fail("no backend for " + clientId);
    // Kept in the entry, not in the database, so it disappears when the backend is dropped.
    found->second.revenue = std::move(revenue);
    return success();
}

// Answers like the backend's REST layer: an empty list for a table the
// catalogue has, its "not in the schema cache" error for any other.
StandInOutcome StandInBackends::probe(const RecordedRequest& request) {
    // Dereferenced without a check: answer() calls this only after probedTable() matched the same
    // path.
    const auto [id, table] = *probedTable(request.path);
    std::lock_guard lock(mutex_);
    // backends_ is keyed by product id while the address carries the backend's random id, hence
    // the search through the values.
    const auto found = std::ranges::find_if(backends_, [&](const auto& entry) { return entry.second.id == id; });
    if (found == backends_.end()) return StandInOutcome::json(404, {{"error", "not_found"}});
    const Backend& backend = found->second;
    // A missing header compares unequal to the key, so it gets the same 401 as a wrong one.
    if (request.header("apikey") != backend.anonKey)
        return StandInOutcome::json(401, {{"message", "Invalid API key"}});
    const auto tables = cluster_->publicTables(backend.database);
    if (!tables.ok()) return StandInOutcome::json(500, {{"message", tables.error()}});
    // The requested name is only compared with the catalogue's list and never placed in SQL.
    if (std::ranges::find(tables.value(), table) != tables.value().end()) return StandInOutcome{200, "[]"};
    return StandInOutcome::json(404, {{"code", "PGRST205"},
                                      {"message", "Could not find the table 'public." + table + "' in the schema cache"}});
}

Status StandInBackends::drop(const std::string& clientId) {
    std::lock_guard lock(mutex_);
    const auto found = backends_.find(clientId);
    if (found == backends_.end()) return fail("no backend for " + clientId);
    // The database goes first and the entry after it: if dropping fails, the entry remains and the
    // drop can be tried again. The cluster keeps running for the other products.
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

// Null when the product has no backend. The caller must hold mutex_ while using the pointer; it
// stays valid when other entries are added, because map nodes do not move, but not after its own
// entry is erased.
const StandInBackends::Backend* StandInBackends::backendOf(const std::string& clientId) const {
    const auto found = backends_.find(clientId);
    return found == backends_.end() ? nullptr : &found->second;
}

StandInBackends::Backend* StandInBackends::backendOf(const std::string& clientId) {
    const auto found = backends_.find(clientId);
    return found == backends_.end() ? nullptr : &found->second;
}

Status StandInBackends::startCluster() {
    // Does nothing once a cluster runs. After a failed start cluster_ stays null, so the next
    // provisioning attempts it again.
    if (cluster_) return success();
    auto started = PostgresCluster::start();
    if (!started.ok()) return fail("the backends' database cluster did not start: " + started.error());
    cluster_ = std::move(started).value();
    return success();
}

}  // namespace lumra::fakes
