/*
 * Walks a product folder and lists the files that go into its source archive, reading names, types
 * and sizes but no contents. Folders wait on a stack, so depth costs no recursion; each is opened
 * in turn, its subfolders are pushed and its files pass the name filter. The count is checked
 * during the walk, emptiness and total size after it. writeSourceArchive() hands the list to the
 * packing step and takes the archive's name from here too.
 */
#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "app/publish/signing_secret.h"
#include "app/publish/source_archive.h"
#include "common/ascii_case.h"

namespace lumra::app {

namespace {

namespace fs = std::filesystem;

// Compared with the whole folder name, case included, and only for directories: a regular file
// called "build" is still packed.
constexpr std::array<std::string_view, 9> kSkippedFolders{
    "node_modules", "dist", ".git", "coverage", ".next", "build", ".vite", ".turbo", ".cache",
};

bool isSkippedFolder(const std::string& name) {
    return std::find(kSkippedFolders.begin(), kSkippedFolders.end(), name) != kSkippedFolders.end();
}

// Earlier archives and data exports, signing keys and environment files
// (which hold the product's own secrets) never travel in the archive.
bool isLeftOut(const std::string& name, const std::string& relative) {
    // Both ends ignore case, so "Lumra-Veri-1.JSON" is left out as well.
    const bool dataExport = startsWithIgnoringAsciiCase(name, "lumra-veri-") && asciiLower(name).ends_with(".json");
    // The suffix is the one sourceArchiveName() appends; change the two together, or a new archive
    // would pack the previous one.
    return name.ends_with("-kaynak.zip") || dataExport || name == ".env" || name.starts_with(".env.") ||
           isSigningSecretPath(relative);
}

Error unreadableSource(const std::string& relative, const std::error_code& error) {
    return fail("cannot read " + (relative.empty() ? std::string("the product folder") : relative) + ": " +
                error.message());
}

}  // namespace

Result<std::vector<SourceFile>> sourceFiles(const fs::path& productFolder) {
    std::vector<SourceFile> files;
    std::uint64_t total = 0;
    std::vector<std::pair<fs::path, std::string>> folders{{productFolder, ""}};
    while (!folders.empty()) {
        // Moved out before the pop, since pushing subfolders below may reallocate the stack.
        const auto [folder, prefix] = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            const std::string relative = prefix + name;
            // The link's own status: a symbolic link is neither directory nor regular file here,
            // so it falls through both branches.
            const auto status = it->symlink_status(error);
            if (error) return unreadableSource(relative, error);
            if (fs::is_directory(status)) {
                if (!isSkippedFolder(name)) folders.emplace_back(it->path(), relative + "/");
            } else if (fs::is_regular_file(status) && !isLeftOut(name, relative)) {
                const std::uint64_t size = it->file_size(error);
                if (error) return unreadableSource(relative, error);
                // Only summed here: stopping early on size would hide a "too-many-files" that the
                // rest of the walk may still find.
                total += size;
                files.push_back({relative, it->path(), size});
                // Past the limit the walk has its answer and stops.
                if (files.size() > kMaxSourceFiles) return fail("too-many-files");
            }
        }
        // Reached with an error when the folder could not be opened or the step to its next entry
        // failed. The prefix loses its final "/" for the message, "src/" giving "src".
        if (error) return unreadableSource(prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1), error);
    }
    if (files.empty()) return fail("source-empty");
    if (total > kMaxSourceBytes) return fail("too-large");
    // Directory order is unspecified, so sorting gives the archive a stable entry order. The
    // comparison is by bytes: "src-old/a" comes before "src/a".
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.relative < b.relative; });
    return files;
}

std::string sourceArchiveName(const std::string& productFolder) {
    const auto slash = productFolder.rfind('/');
    const std::string name = slash == std::string::npos ? productFolder : productFolder.substr(slash + 1);
    return (name.empty() ? std::string("lumra-proje") : name) + "-kaynak.zip";
}

}  // namespace lumra::app
