#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/result.h"

namespace lumra::app {

// What the source archive may hold.
inline constexpr std::size_t kMaxSourceFiles = 5000;
inline constexpr std::uint64_t kMaxSourceBytes = 100ull * 1024 * 1024;

struct SourceFile {
    std::string relative;  // "/"-separated, inside the product folder
    std::filesystem::path path;
    std::uint64_t size = 0;
};

// The files of `productFolder` that go into its source archive, sorted by
// path. Folders of dependencies and build output ("node_modules", "dist",
// ".git", "build", ...) are not entered at any depth; earlier archives, data
// exports, signing keys and their passwords, and `.env` / `.env.*` files are
// left out; symbolic links are never followed. The limits are checked from
// names and sizes alone, failing with, in this order: "source-empty",
// "too-many-files" (more than kMaxSourceFiles) or "too-large" (more than
// kMaxSourceBytes). A folder that cannot be read fails with a message naming
// it.
Result<std::vector<SourceFile>> sourceFiles(const std::filesystem::path& productFolder);

// `<folder name>-kaynak.zip`: the folder name is the text after the last "/"
// of `productFolder`, `lumra-proje` when that is empty.
std::string sourceArchiveName(const std::string& productFolder);

// Packs the product's source files (deflate level 6, "/"-separated entry
// names) into sourceArchiveName() inside the folder and answers its path.
// The archive is built in memory and written through a temporary file in the
// same folder renamed into place, so a failure leaves neither a broken
// archive nor the temporary file, and an earlier archive stays as it was.
// Fails with the codes of sourceFiles(), or with a message saying what could
// not be read or written.
Result<std::filesystem::path> writeSourceArchive(const std::string& productFolder);

}  // namespace lumra::app
