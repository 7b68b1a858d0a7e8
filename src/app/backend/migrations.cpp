/*
 * Finds a product's migration files and joins their SQL into one text. A name passes
 * isMigrationFileName before it is listed or joined to the folder path, and a path passes
 * isPlainFile before it is listed or read. listMigrationFiles feeds readAllMigrationSql, while
 * readMigrationSql takes a caller's own list, such as one from newMigrationFiles. No state is kept
 * between calls.
 */
#include "app/backend/migrations.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "app/pipeline/gates/file_text.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

// Only plain files count: a folder or a link named "*.sql" is not a
// migration of this product.
bool isPlainFile(const fs::path& path) {
    std::error_code error;
    // symlink_status looks at the link itself, and with the error overload a missing path gives
    // another type instead of throwing.
    return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

}  // namespace

bool isMigrationFileName(std::string_view name) {
    if (!name.ends_with(".sql")) return false;
    // Refuses two dots anywhere, so "a..sql" fails as well as "../a.sql".
    if (name.find("..") != std::string_view::npos) return false;
    // The length 5 is spelled out because a plain literal would end at the NUL and drop it from
    // the set.
    return name.find_first_of(std::string_view("/\\\r\n\0", 5)) == std::string_view::npos;
}

std::vector<std::string> listMigrationFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing folder sets the error and yields the end iterator, so the result is empty.
    for (fs::directory_iterator it(fs::path(folder) / kMigrationsFolder, error), end; !error && it != end;
         it.increment(error)) {
        auto name = it->path().filename().string();
        if (isMigrationFileName(name) && isPlainFile(it->path())) names.push_back(std::move(name));
    }
    // Directory order is unspecified. Sorting is by character, so "10.sql" comes before "2.sql".
    std::sort(names.begin(), names.end());
    return names;
}

std::string readMigrationSql(const std::string& folder, std::vector<std::string> names) {
    std::erase_if(names, [](const std::string& name) { return !isMigrationFileName(name); });
    std::sort(names.begin(), names.end());
    const fs::path migrations = fs::path(folder) / kMigrationsFolder;
    std::string sql;
    bool first = true;
    for (const auto& name : names) {
        const auto path = migrations / name;
        if (!isPlainFile(path)) continue;
        const auto text = readFileText(path);
        if (!text) continue;
        // The flag drops only after a file was read, so a skipped file adds no newline.
        if (!first) sql += '\n';
        sql += *text;
        first = false;
    }
    return trimmed(sql);
}

std::string readAllMigrationSql(const std::string& folder) {
    return readMigrationSql(folder, listMigrationFiles(folder));
}

std::vector<std::string> newMigrationFiles(const std::vector<std::string>& current,
                                           const std::vector<std::string>& applied) {
    const std::unordered_set<std::string> done(applied.begin(), applied.end());
    std::vector<std::string> fresh;
    for (const auto& name : current)
        if (!done.contains(name)) fresh.push_back(name);
    return fresh;
}

}  // namespace lumra::app
