#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "app/publish/upload_entry.h"
#include "common/result.h"

namespace lumra::app {

// What one upload may carry.
inline constexpr std::size_t kMaxDistFiles = 2000;
// Counted as the service counts it: each file as the bytes its Base64 decodes
// to, so a file of n bytes counts 3 × ceil(n / 3).
inline constexpr std::uint64_t kMaxDistBytes = 50ull * 1024 * 1024;

// Every file below `productFolder`/dist, in all its subfolders, as upload
// entries sorted by path. Symbolic links are never followed: a link is left
// out, so nothing outside `dist` is ever read. The limits are checked from
// the names and sizes before a single file is read, failing with, in this
// order: "dist-empty" (no file, or no `dist` folder), "too-many-files"
// (more than kMaxDistFiles), "too-large" (more than kMaxDistBytes) or
// "no-index" (no index.html at the top). A folder or file that cannot be read
// fails with a message naming it.
Result<std::vector<UploadEntry>> packDist(const std::filesystem::path& productFolder);

}  // namespace lumra::app
