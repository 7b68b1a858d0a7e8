/*
 * Carries pictures between files and base64 data URLs. Reading goes from a size check to a full
 * read and then to an encoded URL whose media type comes from the file name, not from the content.
 * The way back accepts a PNG data URL alone and yields its decoded bytes. Failures come back as
 * error results.
 */
#include "app/product/pictures/picture_data_url.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <utility>

#include "app/publish/base64.h"
#include "common/ascii_case.h"
#include "common/utf8.h"

namespace lumra::app {

namespace fs = std::filesystem;

std::string_view pictureMediaType(std::string_view fileName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypes{{
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"svg", "image/svg+xml"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"ico", "image/x-icon"},
    }};
    // The folders go first, with either kind of slash, so a dot in a folder name is not taken for
    // an extension: "shots.gif/photo" becomes "photo", has no dot and counts as PNG.
    const auto slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    const auto dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        const auto extension = asciiLower(fileName.substr(dot + 1));
        for (const auto& [name, type] : kTypes)
            if (name == extension) return type;
    }
    return "image/png";
}

Result<std::string> pictureDataUrl(const std::string& path, std::uint64_t limit) {
    const auto shown = toUtf8Lossy(path);
    std::error_code error;
    // The size is asked before anything is read, so a file over the limit costs no buffer.
    const auto size = fs::file_size(path, error);
    if (error) return fail("cannot read the picture " + shown + ": " + error.message());
    if (size > limit)
        return fail("the picture " + shown + " is too large (" + std::to_string(size) + " bytes, at most " +
                    std::to_string(limit) + ")");
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail("cannot open the picture " + shown);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank after its size was taken yields fewer bytes and is refused rather than
    // sent padded with zeros. An empty file passes, as 0 equals 0.
    if (file.gcount() != static_cast<std::streamsize>(size)) return fail("cannot read the picture " + shown);
    return "data:" + std::string(pictureMediaType(path)) + ";base64," + base64Encoded(bytes);
}

Result<std::string> pngFromDataUrl(std::string_view dataUrl) {
    constexpr std::string_view kPrefix = "data:image/png;base64,";
    if (!dataUrl.starts_with(kPrefix)) return fail("the marked picture is not a PNG data URL");
    auto bytes = base64Decoded(dataUrl.substr(kPrefix.size()));
    if (!bytes) return fail("the marked picture's data URL is not valid Base64");
    return std::move(*bytes);
}

}  // namespace lumra::app
