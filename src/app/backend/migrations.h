#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// "supabase/migrations", relative to the product folder.
inline constexpr std::string_view kMigrationsFolder = "supabase/migrations";

// A name that may be read: ends in ".sql", no "/", "\", "..", NUL, CR or LF.
bool isMigrationFileName(std::string_view name);

// The migration files directly inside the folder's migrations folder,
// names only, in plain string order; empty when there is no such folder.
std::vector<std::string> listMigrationFiles(const std::string& folder);

// The texts of `names` (those that pass isMigrationFileName and can be read)
// in name order, joined by newlines and trimmed; empty: nothing to apply.
std::string readMigrationSql(const std::string& folder, std::vector<std::string> names);
std::string readAllMigrationSql(const std::string& folder);

// The names of `current` not in `applied`, in `current`'s order.
std::vector<std::string> newMigrationFiles(const std::vector<std::string>& current,
                                           const std::vector<std::string>& applied);

}  // namespace lumra::app
