#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace lumra::app {

// How many directory entries (files and folders together) one walk looks at
// before it stops: a product folder with a stray copy of a huge tree must not
// stall a check.
inline constexpr std::size_t kMaxWalkEntries = 40'000;

// Called for every regular file: its path relative to the product folder
// with "/" between segments, and its absolute path.
using FolderVisitor = std::function<void(std::string_view relativePath, const std::filesystem::path& path)>;

// Visits the files of a product folder depth-first, in name order. Folders
// of dependencies, build output, editors and credentials ("node_modules",
// ".git", "dist", ".ssh", ...) are not entered, and neither are symbolic
// links, so a walk never leaves the folder nor runs in a circle. Unreadable
// folders are skipped; after `maxEntries` entries the walk stops silently.
void walkProductFolder(const std::filesystem::path& folder, const FolderVisitor& visit,
                       std::size_t maxEntries = kMaxWalkEntries);

}  // namespace lumra::app
