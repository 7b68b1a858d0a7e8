#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lumra::app {

// The files of the store content, all in one folder of the product.
inline constexpr std::string_view kStoreAssetsFolder = "store-assets";
inline constexpr std::string_view kStoreListingName = "play-listing.md";
inline constexpr std::string_view kStoreIconName = "icon-512.png";
inline constexpr std::string_view kFeatureGraphicName = "feature-graphic.png";
// The preview and at most four of its other screens.
inline constexpr int kMaxStoreScreenshots = 5;

// "screenshot-<n>.png", n counted from 1.
std::string screenshotName(int n);
// Where screenshot n is captured before it replaces the final one.
std::string screenshotTemporaryName(int n);

// Creates the product's store-assets folder when missing and answers its real
// path; a store-assets that is a link or a file is refused. The error names
// the folder and carries the system's text.
Result<std::filesystem::path> makeStoreAssetsFolder(const std::filesystem::path& folder);

}  // namespace lumra::app
