/*
 * Walks a folder tree recursively and hands each regular file it reaches to a visitor. One Walk
 * object carries the entry budget through all levels, so the limit holds for the whole tree, not
 * per folder.
 */
#include "app/pipeline/gates/folder_walk.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <vector>

namespace lumra::app {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 19> kSkippedFolders{
    "node_modules", ".git",   ".next",   "dist",     "build", ".turbo",       ".cache",
    "coverage",     ".vercel", ".output", "target",   "out",   ".svelte-kit", "vendor",
    ".ssh",         ".aws",    ".gnupg", ".idea",    ".vscode",
};

// Compares the exact name at any depth, and only for folders: a regular file called "build" is
// still visited.
bool isSkipped(const std::string& name) {
    return std::find(kSkippedFolders.begin(), kSkippedFolders.end(), name) != kSkippedFolders.end();
}

class Walk {
public:
    Walk(const FolderVisitor& visit, std::size_t maxEntries) : visit_(visit), left_(maxEntries) {}

    void folder(const fs::path& path, const std::string& relative) {
        std::vector<fs::directory_entry> entries;
        std::error_code error;
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            entries.push_back(*it);
        // An error while listing drops the whole folder, including entries already read.
        if (error) return;
        // Directory iteration has no fixed order; sorting makes the visits repeatable.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        for (const auto& entry : entries) {
            if (left_ == 0) return;
            // Skipped folders and links use up budget too. With a limit of 2, a folder "a" holding
            // "x" and "y" is counted, "a/x" is visited, and "a/y" is not.
            --left_;
            const std::string name = entry.path().filename().string();
            const std::string child = relative.empty() ? name : relative + "/" + name;
            // Does not follow links, so a link is neither a directory nor a regular file here.
            const auto status = entry.symlink_status(error);
            if (error) continue;
            if (fs::is_directory(status)) {
                if (!isSkipped(name)) folder(entry.path(), child);
            } else if (fs::is_regular_file(status)) {
                visit_(child, entry.path());
            }
        }
    }

private:
    const FolderVisitor& visit_;
    std::size_t left_;
};

}  // namespace

void walkProductFolder(const fs::path& folder, const FolderVisitor& visit, std::size_t maxEntries) {
    Walk(visit, maxEntries).folder(folder, "");
}

}  // namespace lumra::app
