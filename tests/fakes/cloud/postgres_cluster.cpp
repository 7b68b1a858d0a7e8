/*
 * Sets up a throwaway PostgreSQL server in a temporary folder and runs SQL in databases on it.
 * Starting the cluster runs initdb, launches the server, waits until it accepts connections and
 * creates the shared roles; this has to come before a database is created, because the schema put
 * into each new database grants rights to those roles. SQL calls build a connection string from
 * the cluster's folder, open a connection of their own, and hand back a value or the server's
 * error text. Destroying the cluster ends the server first and then removes the folder.
 */
#include "postgres_cluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <thread>

namespace lumra::fakes {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSocketPort = "5432";  // names the socket file only: no TCP
constexpr auto kProgramLimit = 60s;
// The timeout message in start() spells this limit out as "30 s", so change the two together.
constexpr auto kServerStartLimit = 30s;

// Cluster-wide: the roles the hosted platform gives every database.
constexpr const char* kRoles = R"sql(
CREATE ROLE anon NOLOGIN;
CREATE ROLE authenticated NOLOGIN;
CREATE ROLE service_role NOLOGIN BYPASSRLS;
)sql";

// Per database: what migrations written for the hosted platform refer to.
constexpr const char* kPlatformSchema = R"sql(
CREATE SCHEMA auth;
CREATE TABLE auth.users (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  email text,
  email_confirmed_at timestamptz,
  is_anonymous boolean NOT NULL DEFAULT false,
  raw_user_meta_data jsonb NOT NULL DEFAULT '{}'::jsonb,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE FUNCTION auth.uid() RETURNS uuid LANGUAGE sql STABLE AS
  $$ SELECT nullif(current_setting('request.jwt.claim.sub', true), '')::uuid $$;
CREATE FUNCTION auth.role() RETURNS text LANGUAGE sql STABLE AS
  $$ SELECT nullif(current_setting('request.jwt.claim.role', true), '') $$;
CREATE FUNCTION auth.jwt() RETURNS jsonb LANGUAGE sql STABLE AS
  $$ SELECT coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb $$;
CREATE SCHEMA storage;
CREATE TABLE storage.buckets (
  id text PRIMARY KEY,
  name text NOT NULL,
  public boolean NOT NULL DEFAULT false,
  created_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE storage.objects (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  bucket_id text REFERENCES storage.buckets (id),
  name text,
  owner uuid,
  metadata jsonb,
  created_at timestamptz NOT NULL DEFAULT now()
);
ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;
CREATE FUNCTION storage.foldername(name text) RETURNS text[] LANGUAGE sql IMMUTABLE AS
  $$ SELECT (string_to_array(name, '/'))[1:array_length(string_to_array(name, '/'), 1) - 1] $$;
GRANT USAGE ON SCHEMA public, auth, storage TO anon, authenticated, service_role;
GRANT ALL ON ALL TABLES IN SCHEMA storage TO authenticated, service_role;
GRANT SELECT ON auth.users TO service_role;
)sql";

bool isRoot() { return ::geteuid() == 0; }

// The newest server programs of Debian's packages.
Result<fs::path> serverPrograms() {
    std::vector<fs::path> found;
    std::error_code error;
    // With the error code, a missing folder gives an empty loop instead of an exception, which
    // leads to the "no PostgreSQL server" answer below.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error))
        if (fs::exists(entry.path() / "bin" / "postgres")) found.push_back(entry.path() / "bin");
    if (found.empty()) return Error("no PostgreSQL server under /usr/lib/postgresql (tools/setup.sh installs it)");
    // Compares the version folders as numbers: as text "9" would sort after "15", as numbers 9
    // comes before 15 and the last entry is the newest. stoi throws on a name that does not start
    // with a number, so each folder found here must be named after its version.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.parent_path().filename().string()) < std::stoi(b.parent_path().filename().string());
    });
    return found.back();
}

// The program as the postgres user when running as root.
platform::LaunchSpec asServerUser(const fs::path& program, std::vector<std::string> args) {
    // PostgreSQL's server programs refuse to run as root, so only root needs the detour through
    // setpriv; any other user runs them directly.
    if (!isRoot()) return {program.string(), std::move(args), {}, {}, false};
    // The "--" ends setpriv's own options, so that arguments such as "-D" reach the wrapped
    // program.
    std::vector<std::string> wrapped{"--reuid=postgres", "--regid=postgres", "--init-groups", "--", program.string()};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return {"/usr/bin/setpriv", std::move(wrapped), {}, {}, false};
}

std::string readAll(platform::PipeEnd pipe) {
    std::string text;
    char buffer[4096];
    // A count of zero or below ends the loop, so a read error looks like the end of the output and
    // the text read so far is kept.
    for (std::ptrdiff_t n; (n = pipe.read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Runs a program to its end within kProgramLimit; its standard error on failure.
Status runToEnd(const platform::LaunchSpec& spec) {
    auto launched = platform::ChildProcess::launch(spec);
    if (!launched.ok()) return Error(spec.executable + ": " + launched.error());
    auto child = std::move(launched).value();
    // The reads below block until the program closes its pipes, so the time limit has to be kept
    // by another thread. On a normal return the jthread's destructor requests the stop and joins,
    // which costs at most about one 20 ms nap.
    std::jthread watchdog([child](std::stop_token stop) {
        const auto deadline = std::chrono::steady_clock::now() + kProgramLimit;
        while (!stop.stop_requested() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
        if (!stop.stop_requested()) child->endTree(1s);
    });
    // Standard output is drained and thrown away while this thread reads standard error. If one
    // pipe were left unread, a talkative program could fill it, block, and never end.
    std::jthread output([pipe = child->takeStdout()]() mutable { readAll(std::move(pipe)); });
    const std::string errors = readAll(child->takeStderr());
    const int code = child->waitForEnd();
    if (code != 0) return Error(spec.executable + " exited " + std::to_string(code) + ": " + errors);
    return success();
}

// Quotes a database name for SQL.
std::string identifier(std::string_view name) {
    // Doubles each quote inside the name and wraps the whole: my"db becomes "my""db". The quotes
    // also keep upper-case letters, which PostgreSQL would otherwise fold to lower case.
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Owns one libpq connection for a scope. PQconnectdb hands out a handle even when connecting
// fails, and that one needs PQfinish too, so the destructor runs it without checking the status.
// Copies are forbidden because two owners would finish the same handle twice.
struct Connection {
    // The server's notices ("... does not exist, skipping") are not errors; a
    // test's output stays free of them.
    explicit Connection(const std::string& info) : handle(PQconnectdb(info.c_str())) {
        PQsetNoticeProcessor(handle, [](void*, const char*) {}, nullptr);
    }
    ~Connection() { PQfinish(handle); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    PGconn* handle;
};

using QueryResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

// Runs `sql` as one simple query: several statements in one implicit
// transaction. Answers the last statement's result.
Result<QueryResult> run(const std::string& info, std::string_view sql) {
    // Each call has a session of its own, so SET values and temporary tables are gone by the next
    // call. The result stays valid after the connection closes, as libpq keeps the two apart.
    Connection connection(info);
    if (PQstatus(connection.handle) != CONNECTION_OK) return Error(PQerrorMessage(connection.handle));
    // PQexec needs a terminated string, which a string_view does not promise, hence the copy.
    QueryResult result(PQexec(connection.handle, std::string(sql).c_str()), &PQclear);
    const auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // The primary message, as a service would pass it on: no severity
        // prefix, no statement excerpt.
        if (const char* primary = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY)) return Error(primary);
        // Failures without a primary field, such as a lost connection, fall back to the
        // connection's message, which libpq ends with a newline.
        std::string message = PQerrorMessage(connection.handle);
        while (!message.empty() && message.back() == '\n') message.pop_back();
        return Error(message);
    }
    return result;
}

// The rows' first column.
Result<std::vector<std::string>> query(const std::string& info, std::string_view sql) {
    // Statements that return no rows give an empty list, so this also serves for commands. A NULL
    // comes out as an empty string here; jsonValue keeps the two apart.
    auto result = run(info, sql);
    if (!result.ok()) return Error(result.error());
    const PGresult* rows = result.value().get();
    std::vector<std::string> values;
    for (int row = 0; row < PQntuples(rows); ++row) values.emplace_back(PQgetvalue(rows, row, 0));
    return values;
}

// One value in JSON: booleans and integers as such, NULL as null, every
// other type as PostgreSQL's text.
nlohmann::json jsonValue(const PGresult* rows, int row, int column) {
    // Built-in types have fixed numbers in PostgreSQL's catalog. Numeric is left out on purpose of
    // the cases below: 1::int4 becomes 1, while 1.50::numeric stays the text "1.50" with its
    // digits intact.
    constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23;
    // Has to come first: PQgetvalue gives an empty string for NULL, on which stoll would throw.
    if (PQgetisnull(rows, row, column)) return nullptr;
    const std::string text = PQgetvalue(rows, row, column);
    switch (PQftype(rows, column)) {
        case kBool: return text == "t";
        case kInt2:
        case kInt4:
        case kInt8: return std::stoll(text);
        default: return text;
    }
}

}  // namespace

Result<std::unique_ptr<PostgresCluster>> PostgresCluster::start() {
    auto programs = serverPrograms();
    if (!programs.ok()) return Error(programs.error());
    // mkdtemp writes the real name over the X's in place, so pattern holds the folder's path only
    // after the call.
    std::string pattern = (fs::temp_directory_path() / "lumra-postgres-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return Error("cannot create a folder for the cluster in " + fs::temp_directory_path().string());
    const fs::path folder = pattern;
    // Owns the folder from here on, so each early return below removes it through the destructor.
    std::unique_ptr<PostgresCluster> cluster(new PostgresCluster(folder));
    // mkdtemp makes the folder accessible to its owner alone; initdb and the server run as
    // postgres and could not enter it while root owns it.
    if (isRoot()) {
        const passwd* user = ::getpwnam("postgres");
        if (!user) return Error("running as root needs the postgres user (Debian's postgresql package creates it)");
        if (::chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) return Error("cannot give " + folder.string() + " to postgres");
    }
    const fs::path data = folder / "data";
    // Trust means that no password is asked. Skipping the sync to disk saves time, and the data
    // need not survive a crash.
    if (auto made = runToEnd(asServerUser(programs.value() / "initdb",
                                          {"-D", data.string(), "-U", "postgres", "--auth=trust", "--no-sync",
                                           "--encoding=UTF8", "--locale=C"}));
        !made.ok())
        return Error(made.error());

    auto launched = platform::ChildProcess::launch(asServerUser(
        programs.value() / "postgres",
        {"-D", data.string(), "-k", folder.string(), "-p", kSocketPort, "-c", "listen_addresses=", "-F"}));
    if (!launched.ok()) return Error("postgres: " + launched.error());
    // Stored before the wait, so that a timeout below also ends the server through the destructor.
    cluster->server_ = std::move(launched).value();

    const std::string info = cluster->connection("postgres");
    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    // A launched server refuses connections until its startup is done. The deadline is checked
    // between pings, so a slow ping can overrun it a little.
    while (PQping(info.c_str()) != PQPING_OK) {
        if (std::chrono::steady_clock::now() > deadline) return Error("PostgreSQL did not accept connections within 30 s");
        std::this_thread::sleep_for(50ms);
    }
    if (auto roles = query(info, kRoles); !roles.ok()) return Error("creating the platform roles: " + roles.error());
    return cluster;
}

PostgresCluster::PostgresCluster(fs::path folder) : folder_(std::move(folder)) {}

PostgresCluster::~PostgresCluster() {
    if (server_) {
        // SIGTERM is PostgreSQL's smart shutdown; the tree's end is bounded.
        server_->endTree(5s);
        server_->waitForEnd();
    }
    // Removal errors go into the code, as throwing from a destructor would end the program.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string PostgresCluster::connection(std::string_view database) const {
    // libpq takes a host that starts with a slash as the folder of the server's socket, and the
    // port completes the socket's file name. The values are not quoted, so neither the folder nor
    // the database name may contain spaces.
    return "host=" + folder_.string() + " port=" + kSocketPort + " user=postgres dbname=" + std::string(database) +
           " connect_timeout=10";
}

Status PostgresCluster::createDatabase(std::string_view name) {
    // CREATE DATABASE cannot run inside a transaction, so it is sent alone and the schema follows
    // over a second connection. If the schema fails, the database remains without it.
    if (auto made = query(connection("postgres"), "CREATE DATABASE " + identifier(name)); !made.ok())
        return Error(made.error());
    return execute(name, kPlatformSchema);
}

Status PostgresCluster::dropDatabase(std::string_view name) {
    // Runs from the "postgres" database because a session cannot drop the one it is connected to.
    // FORCE ends sessions still open there, and a name that does not exist counts as success.
    if (auto dropped = query(connection("postgres"), "DROP DATABASE IF EXISTS " + identifier(name) + " WITH (FORCE)");
        !dropped.ok())
        return Error(dropped.error());
    return success();
}

Status PostgresCluster::execute(std::string_view database, std::string_view sql) {
    // If one statement fails, the earlier ones in the same text are rolled back too, unless the
    // text controls its transactions itself.
    if (auto done = query(connection(database), sql); !done.ok()) return Error(done.error());
    return success();
}

Result<nlohmann::json> PostgresCluster::rows(std::string_view database, std::string_view sql) {
    auto result = run(connection(database), sql);
    if (!result.ok()) return Error(result.error());
    const PGresult* rows = result.value().get();
    auto out = nlohmann::json::array();
    for (int row = 0; row < PQntuples(rows); ++row) {
        auto object = nlohmann::json::object();
        // Columns are keyed by name, so a repeated name keeps the last value: SELECT 1 AS a, 2 AS
        // a gives {"a": 2}.
        for (int column = 0; column < PQnfields(rows); ++column)
            object[PQfname(rows, column)] = jsonValue(rows, row, column);
        out.push_back(std::move(object));
    }
    return out;
}

Result<std::vector<std::string>> PostgresCluster::publicTables(std::string_view database) {
    return query(connection(database),
                 "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = 'public' ORDER BY tablename");
}

}  // namespace lumra::fakes
