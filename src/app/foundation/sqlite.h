#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lumra::app {

// One prepared statement; finalized when the object goes.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* connection, sqlite3_stmt* statement);

    // Binds `text` to the 1-based parameter `index`.
    Status bindText(int index, std::string_view text);
    // Runs the statement one step: true when a row is ready to read, false when
    // the statement has finished.
    Result<bool> step();
    // Column `index` (0-based) of the current row as text; "" for NULL.
    std::string columnText(int index) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    sqlite3* connection_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

// One open database connection; closed when the object goes. Errors carry
// SQLite's own text.
class SqliteConnection {
public:
    // Opens the database in `file`, creating the file when it is missing.
    static Result<SqliteConnection> open(const std::filesystem::path& file);

    // Runs one or more statements that return no rows.
    Status exec(const std::string& sql);
    Result<SqliteStatement> prepare(std::string_view sql);
    // The text of the connection's latest error.
    std::string lastError() const;

private:
    struct Close {
        void operator()(sqlite3* connection) const;
    };
    explicit SqliteConnection(sqlite3* connection) : connection_(connection) {}
    std::unique_ptr<sqlite3, Close> connection_;
};

// A write transaction (BEGIN IMMEDIATE, so it holds the write lock from its
// start); rolled back when the object goes before commit() succeeded, so a
// failed write never leaves part of itself behind.
class SqliteTransaction {
public:
    static Result<SqliteTransaction> begin(SqliteConnection& connection);
    SqliteTransaction(SqliteTransaction&& other) noexcept;
    SqliteTransaction& operator=(SqliteTransaction&&) = delete;
    ~SqliteTransaction();

    Status commit();

private:
    explicit SqliteTransaction(SqliteConnection& connection) : connection_(&connection) {}
    SqliteConnection* connection_;  // none once committed or moved from
};

}  // namespace lumra::app
