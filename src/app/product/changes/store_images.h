#pragma once

#include <filesystem>

namespace lumra::app {

// Deletes the store images a change makes stale (the five screenshots, the
// 512-pixel icon and the feature graphic in "store-assets"), so they are made
// again from the changed product. Missing files and failures are ignored. A
// "store-assets" that is a link is left alone, and a link in it is removed
// itself, never what it points to.
void removeStaleStoreImages(const std::filesystem::path& folder);

}  // namespace lumra::app
