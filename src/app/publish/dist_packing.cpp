/*
 * Packs a built product's dist folder into Base64 upload entries in two passes. The first walks
 * the tree and records names and sizes, so the limits and the need for an index.html are settled
 * before any content is loaded. The second reads the files in sorted order against the bytes still
 * left, because a file may change between the passes. The first failure ends the packing, and no
 * partial list is returned.
 */
#include "app/publish/dist_packing.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "app/publish/base64.h"

namespace lumra::app {

namespace {

namespace fs = std::filesystem;

// A file as the walk found it. `relative` is joined with "/" on every platform and has no leading
// "dist/"; `size` may be out of date by the time the file is read.
struct DistFile {
    std::string relative;
    fs::path path;
    std::uint64_t size = 0;
};

// Base64 writes 4 characters for each started group of 3 bytes: 4 bytes become 8 characters, which
// count as 8 / 4 * 3 = 6.
std::uint64_t countedBytes(std::uint64_t size) { return base64Length(size) / 4 * 3; }

Error unreadable(const std::string& relative, const std::error_code& error) {
    return fail("cannot read dist" + (relative.empty() ? "" : "/" + relative) + ": " + error.message());
}

// The regular files below `dist`, or the failure: an unreadable folder, or
// more files than an upload may carry (the walk stops there).
Result<std::vector<DistFile>> distFiles(const fs::path& dist) {
    std::vector<DistFile> files;
    // Folders still to be read, each with the prefix of its entries ("" or "assets/"). A list
    // instead of recursion keeps deep trees off the call stack.
    std::vector<std::pair<fs::path, std::string>> folders{{dist, ""}};
    while (!folders.empty()) {
        // The pair is moved out before the pop, since the loop below adds to `folders` and could
        // invalidate a reference into it.
        const auto [folder, prefix] = std::move(folders.back());
        folders.pop_back();
        std::error_code error;
        // A failed open or increment leaves the iterator at the end, so the loop simply stops and
        // the check after it reports the error.
        for (fs::directory_iterator it(folder, error), end; it != end; it.increment(error)) {
            if (error) break;
            const std::string relative = prefix + it->path().filename().string();
            // Looks at the entry itself, not a link's target, so links, pipes and sockets match
            // neither branch below.
            const auto status = it->symlink_status(error);
            if (error) return unreadable(relative, error);
            if (fs::is_directory(status)) {
                folders.emplace_back(it->path(), relative + "/");
            } else if (fs::is_regular_file(status)) {
                const std::uint64_t size = it->file_size(error);
                if (error) return unreadable(relative, error);
                files.push_back({relative, it->path(), size});
                if (files.size() > kMaxDistFiles) return fail("too-many-files");
            }
        }
        // Drops the closing "/" for the message: "assets/" becomes "assets", and the empty prefix
        // of dist itself stays empty.
        if (error) return unreadable(prefix.substr(0, prefix.size() - (prefix.empty() ? 0 : 1)), error);
    }
    return files;
}

// The bytes of `file`, or "too-large" when it has grown past `budget` since
// its size was taken.
Result<std::string> fileBytes(const DistFile& file, std::uint64_t budget) {
    std::error_code error;
    // Checked again because the entry may have been replaced since the walk. If it exists but is
    // no longer a regular file, there is no system error to pass on, so it is reported as missing.
    if (fs::symlink_status(file.path, error).type() != fs::file_type::regular)
        return unreadable(file.relative, error ? error : std::make_error_code(std::errc::no_such_file_or_directory));
    std::ifstream in(file.path, std::ios::binary);
    if (!in) return unreadable(file.relative, std::error_code(errno, std::generic_category()));
    std::string bytes;
    std::array<char, 64 * 1024> chunk{};
    // The last, partly filled chunk makes read fail but still has a count above 0, so it is kept;
    // the next round reads nothing and ends the loop.
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        bytes.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        if (countedBytes(bytes.size()) > budget) return fail("too-large");
    }
    if (in.bad()) return unreadable(file.relative, std::make_error_code(std::errc::io_error));
    return bytes;
}

}  // namespace

Result<std::vector<UploadEntry>> packDist(const fs::path& productFolder) {
    const fs::path dist = productFolder / "dist";
    std::error_code error;
    // A dist that is itself a symbolic link is not followed and counts as "dist-empty".
    if (!fs::is_directory(fs::symlink_status(dist, error))) return fail("dist-empty");
    auto listed = distFiles(dist);
    if (!listed) return fail(listed.error());
    std::vector<DistFile> files = std::move(listed).value();
    if (files.empty()) return fail("dist-empty");
    std::uint64_t total = 0;
    for (const auto& file : files) total += countedBytes(file.size);
    if (total > kMaxDistBytes) return fail("too-large");
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.relative < b.relative; });
    if (!std::any_of(files.begin(), files.end(), [](const auto& file) { return file.relative == "index.html"; }))
        return fail("no-index");

    std::vector<UploadEntry> entries;
    entries.reserve(files.size());
    std::uint64_t packed = 0;
    for (const auto& file : files) {
        // Cannot wrap below zero: fileBytes refuses a file that counts more than its budget, so
        // `packed` stays within kMaxDistBytes.
        auto bytes = fileBytes(file, kMaxDistBytes - packed);
        if (!bytes) return fail(bytes.error());
        packed += countedBytes(bytes.value().size());
        entries.push_back({file.relative, base64Encoded(bytes.value())});
    }
    return entries;
}

}  // namespace lumra::app
