#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::app {

// The product's web manifest: the first of public/manifest.webmanifest,
// public/manifest.json, manifest.webmanifest and manifest.json that holds a
// JSON object. A file that does not parse, or parses to anything but an
// object, counts as absent and the next one is tried.
std::optional<nlohmann::json> readWebManifest(const std::filesystem::path& folder);

// The manifest member `key` when it is a text, else none.
std::optional<std::string> manifestText(const nlohmann::json& manifest, std::string_view key);

}  // namespace lumra::app
