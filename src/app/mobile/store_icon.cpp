/*
 * Picks the product's 512×512 icon and copies it into the store-assets folder. The manifest's
 * choice is tried first, then a list of common file names. Paths from the manifest are cleaned up
 * as text, and each candidate is then checked on disk against the real product folder. That check
 * compares canonical paths, so the root has to be made canonical before any lookup.
 */
#include "app/mobile/store_icon.h"

#include <array>
#include <string_view>
#include <system_error>

#include "app/mobile/store_assets.h"
#include "app/mobile/web_manifest.h"
#include "common/js_regex.h"
#include "common/utf8.h"
#include "platform/file_copy.h"
#include "platform/folder_handle.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

// In order of preference; the empty entry stands for the product folder itself.
constexpr std::array<std::string_view, 3> kIconFolders{"public", "dist", ""};
constexpr std::array<std::string_view, 2> kFallbackFolders{"public", "dist"};
// These match by name alone; the picture's real dimensions are not read.
constexpr std::array<std::string_view, 6> kFallbackNames{
    "pwa-512x512.png",   "icon-512.png", "icon-512x512.png", "icons/512.png", "icons/icon-512x512.png",
    "android-chrome-512x512.png",
};

// Compares whole blank-separated entries: "192x192 512x512" matches on its second entry, while
// "1512x512" does not match. Doubled blanks only produce empty entries, which match nothing.
bool hasSize512(const nlohmann::json& entry) {
    const auto sizes = manifestText(entry, "sizes");
    if (!sizes) return false;
    std::size_t start = 0;
    // After the last entry `start` becomes size + 1, which ends the loop before substr could be
    // given a position past the end.
    while (start <= sizes->size()) {
        const auto space = sizes->find(' ', start);
        const auto end = space == std::string::npos ? sizes->size() : space;
        if (std::string_view(*sizes).substr(start, end - start) == "512x512") return true;
        start = end + 1;
    }
    return false;
}

// `purpose` may list several words, so "any maskable" counts too. An entry without a purpose is
// not maskable.
bool isMaskable(const nlohmann::json& entry) {
    static const JsRegex maskable = JsRegex::compile(R"(\bmaskable\b)").value();
    const auto purpose = manifestText(entry, "purpose");
    return purpose && maskable.test(*purpose);
}

// The real path of `candidate` when it is a regular file (not a link to one)
// inside the real product folder `root`.
std::optional<fs::path> containedFile(const fs::path& root, const fs::path& candidate) {
    std::error_code error;
    // symlink_status looks at the entry itself rather than its target, so a link fails this test,
    // as does a missing file.
    if (!fs::is_regular_file(fs::symlink_status(candidate, error))) return std::nullopt;
    const auto real = fs::canonical(candidate, error);
    if (error) return std::nullopt;
    // A folder on the way may still be a link that leads out.
    const auto relative = real.lexically_relative(root);
    // Compares path segments, not text: with a root of /p/app, the file /p/app-old/i.png becomes
    // "../app-old/i.png" and is refused, although it begins with the same characters.
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    return real;
}

// `src` as a relative path inside the product, none when it climbs out.
std::optional<fs::path> relativeIconPath(std::string src) {
    // Drops a query or fragment, so "icons/a.png?v=2" looks for "icons/a.png" on disk.
    src = src.substr(0, src.find_first_of("?#"));
    for (auto& c : src) {
        // Has to come before the prefix and ".." tests below, which then see "..\" as a parent
        // segment as well.
        if (c == '\\') c = '/';
    }
    if (src.starts_with("./")) {
        src.erase(0, 2);
    } else if (src.starts_with('/')) {
        // A leading slash means the root of the site, which here is the folder being searched.
        src.erase(0, 1);
    }
    const fs::path path(src);
    // Only one slash was removed, so "//cdn/a.png" is still absolute here and is refused. Joining
    // an absolute path to the root would discard the root.
    if (src.empty() || path.is_absolute() || path.has_root_name()) return std::nullopt;
    for (const auto& segment : path) {
        if (segment == "..") return std::nullopt;
    }
    return path;
}

}  // namespace

std::optional<std::string> chooseManifestIcon(const nlohmann::json& manifest) {
    static const JsRegex png = JsRegex::compile(R"(\.png(\?.*)?$)", "i").value();
    const auto icons = manifest.find("icons");
    if (icons == manifest.end() || !icons->is_array()) return std::nullopt;
    std::optional<std::string> firstKept;
    for (const auto& entry : *icons) {
        if (!entry.is_object()) continue;
        const auto src = manifestText(entry, "src");
        if (!src || !png.test(*src) || !hasSize512(entry)) continue;
        // A plain icon ends the search at once; a maskable one is only remembered, and is used
        // when no plain one follows.
        if (!isMaskable(entry)) return src;
        if (!firstKept) firstKept = src;
    }
    return firstKept;
}

std::optional<fs::path> findStoreIcon(const fs::path& folder) {
    std::error_code error;
    const auto root = fs::canonical(folder, error);
    if (error) return std::nullopt;
    if (const auto manifest = readWebManifest(root)) {
        if (const auto src = chooseManifestIcon(*manifest)) {
            // A choice that cannot be used, or that is found in none of the folders, is no error;
            // the search goes on with the usual names.
            if (const auto relative = relativeIconPath(*src)) {
                for (const auto place : kIconFolders) {
                    if (auto found = containedFile(root, root / place / *relative)) return found;
                }
            }
        }
    }
    for (const auto place : kFallbackFolders) {
        // All names are tried under public/ before the first one under dist/.
        for (const auto name : kFallbackNames) {
            if (auto found = containedFile(root, root / place / name)) return found;
        }
    }
    return std::nullopt;
}

Result<StoreIconOutcome> prepareStoreIcon(const fs::path& folder) {
    const auto assets = folder / kStoreAssetsFolder;
    std::error_code ignored;
    // Through a store-assets that is a link, the removal would reach outside.
    if (fs::is_directory(fs::symlink_status(assets, ignored))) fs::remove(assets / kStoreIconName, ignored);
    // Searched for after the removal, so NotFound and the errors below do not bring the old copy
    // back. The removal's own failure is ignored.
    const auto icon = findStoreIcon(folder);
    if (!icon) return StoreIconOutcome::NotFound;
    // Made only once there is an icon to copy, so NotFound does not create the folder.
    const auto made = makeStoreAssetsFolder(folder);
    if (!made.ok()) return fail(made.error());
    const auto handle = platform::FolderHandle::openWithoutLinks(made.value());
    if (!handle.ok()) return fail("cannot open " + toUtf8Lossy(made.value().string()) + ": " + handle.error());
    const auto copied = platform::copyFileInto(icon->string(), handle.value(), std::string(kStoreIconName));
    if (!copied.ok()) return fail("cannot copy " + toUtf8Lossy(icon->string()) + ": " + copied.error());
    return StoreIconOutcome::Ready;
}

}  // namespace lumra::app
