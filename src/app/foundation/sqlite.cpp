/*
 * Wraps SQLite's C handles in owning types and turns its result codes into Status and Result
 * values. A connection prepares statements, which are bound, stepped and read column by column. A
 * transaction borrows its connection by pointer, so the connection must stay alive and in place
 * until the transaction has ended.
 */
#include "app/foundation/sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace lumra::app {

void SqliteStatement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStatement::SqliteStatement(sqlite3* connection, sqlite3_stmt* statement)
    : connection_(connection), statement_(statement) {}

Status SqliteStatement::bindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before
    // step() runs.
    const int code =
        sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) return fail(sqlite3_errmsg(connection_));
    return success();
}

Result<bool> SqliteStatement::step() {
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    return fail(sqlite3_errmsg(connection_));
}

std::string SqliteStatement::columnText(int index) const {
    const auto* text = sqlite3_column_text(statement_.get(), index);
    if (!text) return {};
    // The byte count is asked for after the text, so it measures the UTF-8 form, and text with
    // embedded NULs keeps its full length.
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), index)));
}

// The v2 close waits for statements that are still open, so a statement may be finalized after its
// connection object has gone.
void SqliteConnection::Close::operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }

Result<SqliteConnection> SqliteConnection::open(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Even a failed open hands back a handle (for the message) that must be closed.
    SqliteConnection connection(raw);
    // The handle is null when SQLite could not allocate it; the message then comes from the code
    // alone.
    if (code != SQLITE_OK) return fail(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
    sqlite3_extended_result_codes(raw, 1);
    return connection;
}

Status SqliteConnection::exec(const std::string& sql) {
    if (sqlite3_exec(connection_.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(lastError());
    return success();
}

Result<SqliteStatement> SqliteConnection::prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // The length is passed along, so `sql` needs no terminator. With no tail pointer given, text
    // after the first statement is ignored.
    if (sqlite3_prepare_v2(connection_.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
        SQLITE_OK) {
        return fail(lastError());
    }
    return SqliteStatement(connection_.get(), statement);
}

std::string SqliteConnection::lastError() const { return sqlite3_errmsg(connection_.get()); }

Result<SqliteTransaction> SqliteTransaction::begin(SqliteConnection& connection) {
    if (auto begun = connection.exec("BEGIN IMMEDIATE"); !begun) return fail(begun.error());
    return SqliteTransaction(connection);
}

SqliteTransaction::SqliteTransaction(SqliteTransaction&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

SqliteTransaction::~SqliteTransaction() {
    if (connection_) (void)connection_->exec("ROLLBACK");
}

Status SqliteTransaction::commit() {
    auto committed = connection_->exec("COMMIT");
    // A failed COMMIT keeps the pointer, so the destructor still rolls back. After a success it is
    // null, and commit() must not be called again.
    if (committed) connection_ = nullptr;
    return committed;
}

}  // namespace lumra::app
