/*
 * Finds a product's web manifest by trying a fixed list of paths in order, and reads single text
 * members out of the parsed object.
 */
#include "app/mobile/web_manifest.h"

#include <array>
#include <string_view>

#include "app/pipeline/gates/file_text.h"

namespace lumra::app {

std::optional<nlohmann::json> readWebManifest(const std::filesystem::path& folder) {
    static constexpr std::array<std::string_view, 4> kNames{
        "public/manifest.webmanifest", "public/manifest.json", "manifest.webmanifest", "manifest.json"};
    for (const auto name : kNames) {
        const auto text = readFileText(folder / name);
        if (!text) continue;
        // With exceptions off, a parse error yields a discarded value, which is not an object, so
        // broken JSON moves on to the next name.
        auto manifest = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
        if (manifest.is_object()) return manifest;
    }
    return std::nullopt;
}

std::optional<std::string> manifestText(const nlohmann::json& manifest, std::string_view key) {
    const auto member = manifest.find(key);
    if (member == manifest.end() || !member->is_string()) return std::nullopt;
    return member->get<std::string>();
}

}  // namespace lumra::app
