#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/result.h"

namespace lumra::app {

// The `src` of the manifest's 512×512 PNG icon: among the `icons` entries
// whose `src` is a text ending in ".png" (a query may follow) and whose
// `sizes` include "512x512", the first whose `purpose` does not name
// "maskable", else the first. None without such an entry.
std::optional<std::string> chooseManifestIcon(const nlohmann::json& manifest);

// The file of the product's 512×512 app icon: the manifest's choice looked
// up under public/, dist/ and the folder itself (its query dropped), then the
// usual names under public/ and dist/. The manifest and the files are the
// agent's work, so a candidate counts only when it is a regular file, not a
// symbolic link, whose real path lies inside the product folder; a `src`
// with a ".." segment is no candidate at all.
std::optional<std::filesystem::path> findStoreIcon(const std::filesystem::path& folder);

enum class StoreIconOutcome { Ready, NotFound };

// Copies the icon byte for byte to store-assets/icon-512.png, removing the
// old copy first so a product that lost its icon keeps no stale one. An
// error carries the path and the system's text.
Result<StoreIconOutcome> prepareStoreIcon(const std::filesystem::path& folder);

}  // namespace lumra::app
