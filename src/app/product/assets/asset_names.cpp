/*
 * Makes plain file names from picked paths and recognises the references built on them. A path is
 * reduced to its last segment, split at the last dot and cleaned in two halves that are joined
 * again; claimAssetName() then numbers the name until it is free. isAssetReference() checks the
 * same alphabet from the other side, so a change to what names may hold must be made in both
 * places.
 */
#include "app/product/assets/asset_names.h"

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::string_view kReferencePrefix = "/assets/";
constexpr std::size_t kStemLength = 40;
constexpr std::string_view kFallback = "asset";

bool isPlain(char32_t point) { return (point >= U'a' && point <= U'z') || (point >= U'0' && point <= U'9'); }

std::string_view lastSegment(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

struct NameParts {
    std::string stem;
    std::string extension;
};

std::string safeStem(std::string_view stem) {
    std::string safe;
    bool inRun = false;
    // One dash stands for a whole run: "Photo (1)" becomes "photo-1-", and the trim below leaves
    // "photo-1".
    for (const char32_t point : codePoints(decomposedCompat(lowerCased(stem)))) {
        if (isPlain(point)) {
            safe += static_cast<char>(point);
            inRun = false;
        } else if (!inRun) {
            safe += '-';
            inRun = true;
        }
    }
    const auto first = safe.find_first_not_of('-');
    if (first == std::string::npos) return std::string(kFallback);
    safe = safe.substr(first, safe.find_last_not_of('-') - first + 1);
    // Only a-z, 0-9 and "-" are left, one byte each.
    return safe.substr(0, kStemLength);
}

std::string safeExtension(std::string_view extension) {
    std::string safe;
    for (const char32_t point : codePoints(lowerCased(extension)))
        if (isPlain(point)) safe += static_cast<char>(point);
    return safe;
}

NameParts safeParts(std::string_view pickedPath) {
    std::string_view segment = lastSegment(pickedPath);
    if (segment.empty()) segment = kFallback;
    // A lone leading dot leaves an empty stem, so ".png" becomes "asset.png"; a trailing one
    // leaves no extension, so "photo." becomes "photo".
    const auto dot = segment.rfind('.');
    if (dot == std::string_view::npos) return {safeStem(segment), ""};
    return {safeStem(segment.substr(0, dot)), safeExtension(segment.substr(dot + 1))};
}

std::string joined(const std::string& stem, const std::string& extension) {
    return extension.empty() ? stem : stem + "." + extension;
}

}  // namespace

std::string assetFileName(std::string_view pickedPath) {
    const auto parts = safeParts(pickedPath);
    return joined(parts.stem, parts.extension);
}

std::string claimAssetName(std::string_view pickedPath, std::set<std::string>& taken) {
    const auto parts = safeParts(pickedPath);
    std::string name = joined(parts.stem, parts.extension);
    // Each try starts from the first stem, so numbers do not pile up: with photo.png and
    // photo-2.png taken, the result is photo-3.png. The suffix comes after the cut to 40
    // characters, so a numbered stem can be longer.
    for (int number = 2; taken.contains(name); ++number)
        name = joined(parts.stem + "-" + std::to_string(number), parts.extension);
    taken.insert(name);
    return name;
}

bool isAssetReference(std::string_view reference) {
    if (!reference.starts_with(kReferencePrefix)) return false;
    const std::string_view name = reference.substr(kReferencePrefix.size());
    // Names made here hold at most one dot, since safeStem() turns dots into dashes. A second dot
    // falls into the extension and is refused, and "/assets/../x" fails on its empty stem.
    const auto dot = name.find('.');
    const std::string_view stem = name.substr(0, dot);
    if (stem.empty() || stem.front() == '-') return false;
    for (const char c : stem)
        if (!isPlain(static_cast<unsigned char>(c)) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty()) return false;
    for (const char c : extension)
        if (!isPlain(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string assetReference(std::string_view name) { return std::string(kReferencePrefix) + std::string(name); }

}  // namespace lumra::app
