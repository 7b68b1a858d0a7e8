#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/foundation/sqlite.h"
#include "common/result.h"

namespace lumra::app {

// The app layer's persisted records: one SQLite database holding text values
// under "lumra." keys (the stores' envelopes and a few plain values). Each
// write is its own transaction, so a record is either the old text or the new
// one, never a mix. Safe from any thread.
class KeyValueStore {
public:
    // Opens the database in `file`, creating it when missing. A database that
    // cannot be opened leaves the object unavailable: every call then fails
    // with the reason, and the stores built on it keep their state in memory.
    explicit KeyValueStore(const std::filesystem::path& file);
    // An unavailable store that fails every call with `reason`.
    explicit KeyValueStore(Error reason);

    // Whether the database is open; the reason when it is not.
    Status available() const;

    // The text stored under `key`; none when there is none.
    Result<std::optional<std::string>> get(std::string_view key) const;
    // Stores `value` under `key`, replacing what was there.
    Status set(std::string_view key, std::string_view value);
    // Deletes the record under `key`; no record is not an error.
    Status remove(std::string_view key);

private:
    Status run(std::string_view action, std::string_view key, std::string_view sql,
               std::optional<std::string_view> value);

    std::filesystem::path file_;
    mutable std::mutex mutex_;  // one connection: statements of two threads must not meet in one transaction
    mutable std::optional<SqliteConnection> connection_;
    std::optional<Error> unavailable_;
};

// The application's database, in the per-user data folder of `identifier`.
// Never null; unavailable when the folder or the database cannot be opened.
std::unique_ptr<KeyValueStore> openAppDatabase(const std::string& identifier);

}  // namespace lumra::app
