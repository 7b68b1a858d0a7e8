/*
 * Keeps text records in one SQLite table behind a single connection and a mutex. The connection is
 * opened during construction; a failure there is stored, and later calls answer with it before
 * they touch the connection. Reads run a lone SELECT, while saving and removing share one path
 * that wraps the statement in a transaction. Failed reads and writes name the key and the database
 * file.
 */
#include "app/foundation/key_value_store.h"

#include "platform/app_data_folder.h"

namespace lumra::app {
namespace {

// Waits this long for another connection's write lock before a call fails.
constexpr int kBusyTimeoutMs = 5000;

// Hands out the connection only after write-ahead logging is confirmed and the table exists, so
// the other methods can use kv without checking for it.
Result<SqliteConnection> openDatabase(const std::filesystem::path& file) {
    auto connection = SqliteConnection::open(file);
    if (!connection) return connection;
    auto& db = connection.value();
    // WAL keeps readers off the writer's back and makes each commit a single append.
    auto mode = db.prepare("PRAGMA journal_mode=WAL");
    if (!mode) return fail(mode.error());
    auto row = mode.value().step();
    if (!row) return fail(row.error());
    if (!row.value() || mode.value().columnText(0) != "wal")
        return fail("the database does not accept write-ahead logging");
    if (auto done = db.exec("PRAGMA busy_timeout=" + std::to_string(kBusyTimeoutMs) +
                            "; CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT)");
        !done) {
        return fail(done.error());
    }
    return connection;
}

}  // namespace

// Each constructor leaves exactly one of connection_ and unavailable_ set. The other methods rely
// on this: once unavailable_ is ruled out, connection_ may be dereferenced.
KeyValueStore::KeyValueStore(const std::filesystem::path& file) : file_(file) {
    auto connection = openDatabase(file);
    if (connection)
        connection_.emplace(std::move(connection).value());
    else
        unavailable_ = fail("the state database " + file.string() + " could not be opened: " + connection.error());
}

KeyValueStore::KeyValueStore(Error reason) : unavailable_(std::move(reason)) {}

Status KeyValueStore::available() const {
    if (unavailable_) return *unavailable_;
    return success();
}

Result<std::optional<std::string>> KeyValueStore::get(std::string_view key) const {
    // Read before taking the lock, because unavailable_ is set only during construction.
    if (unavailable_) return *unavailable_;
    std::lock_guard lock(mutex_);
    const auto failure = [&](const std::string& why) {
        return fail("could not read \"" + std::string(key) + "\" from " + file_.string() + ": " + why);
    };
    auto statement = connection_->prepare("SELECT value FROM kv WHERE key = ?1");
    if (!statement) return failure(statement.error());
    if (auto bound = statement.value().bindText(1, key); !bound) return failure(bound.error());
    auto row = statement.value().step();
    if (!row) return failure(row.error());
    // A missing record is a success that holds none, so callers can tell it from a failed read.
    if (!row.value()) return std::optional<std::string>();
    return std::optional<std::string>(statement.value().columnText(0));
}

Status KeyValueStore::set(std::string_view key, std::string_view value) {
    // The conflict clause turns a second save under the same key into an update of its row; a
    // plain INSERT would fail on the primary key.
    return run("save", key,
               "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               value);
}

Status KeyValueStore::remove(std::string_view key) {
    return run("remove", key, "DELETE FROM kv WHERE key = ?1", std::nullopt);
}

// Binds `key` to ?1 and a given `value` to ?2, so `sql` must use the placeholders that way.
// `action` only words the error message.
Status KeyValueStore::run(std::string_view action, std::string_view key, std::string_view sql,
                          std::optional<std::string_view> value) {
    if (unavailable_) return *unavailable_;
    std::lock_guard lock(mutex_);
    const auto failure = [&](const std::string& why) {
        return fail("could not " + std::string(action) + " \"" + std::string(key) + "\" in " + file_.string() + ": " +
                    why);
    };
    auto transaction = SqliteTransaction::begin(*connection_);
    if (!transaction) return failure(transaction.error());
    auto statement = connection_->prepare(sql);
    if (!statement) return failure(statement.error());
    if (auto bound = statement.value().bindText(1, key); !bound) return failure(bound.error());
    // Tests for presence, not content: an empty text is still bound and stored, while none means
    // the statement has no ?2.
    if (value) {
        if (auto bound = statement.value().bindText(2, *value); !bound) return failure(bound.error());
    }
    if (auto stepped = statement.value().step(); !stepped) return failure(stepped.error());
    // Success is answered only after the commit, so a statement that ran but could not be
    // committed counts as a failure.
    if (auto committed = transaction.value().commit(); !committed) return failure(committed.error());
    return success();
}

std::unique_ptr<KeyValueStore> openAppDatabase(const std::string& identifier) {
    auto folder = platform::appDataFolder(identifier);
    if (!folder)
        return std::make_unique<KeyValueStore>(fail("the per-user data folder could not be made: " + folder.error()));
    return std::make_unique<KeyValueStore>(folder.value() / "state.db");
}

}  // namespace lumra::app
