#include "app/product/pictures/marked_change.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "app/workspace/unicode_text.h"
#include "common/utf8.h"
#include "platform/os_error.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

Result<std::vector<ColorNote>> checkedNotes(const std::vector<Mark>& marks) {
    if (marks.empty()) return fail("a marked picture needs at least one marked colour");
    std::vector<ColorNote> notes;
    for (const auto& mark : marks) {
        const auto color = enumFromName<MarkColor>(mark.color);
        if (!color) return fail("unknown mark colour '" + toUtf8Lossy(mark.color) + "'");
        if (std::any_of(notes.begin(), notes.end(), [&](const ColorNote& seen) { return seen.color == *color; }))
            return fail("the colour '" + mark.color + "' is marked twice");
        if (trimmed(mark.note).empty()) return fail("the " + mark.color + " mark has no note");
        notes.push_back({*color, mark.note});
    }
    return notes;
}

std::string temporaryName() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = std::string(kMarkedPictureName) + ".";
    for (int i = 0; i < 12; ++i) name += kHex[random() % 16];
    return name + ".tmp";
}

Error writeError(const fs::path& path, const std::error_code& code) {
    return fail("cannot write " + toUtf8Lossy(path.string()) + ": " + platform::osError(code));
}

Status writeReplacing(const fs::path& target, std::string_view bytes) {
    const fs::path temporary = target.parent_path() / temporaryName();
    std::error_code ignored;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return writeError(temporary, {errno, std::generic_category()});
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            const std::error_code code{errno, std::generic_category()};
            fs::remove(temporary, ignored);
            return writeError(temporary, code);
        }
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, ignored);
        return writeError(target, error);
    }
    return success();
}

}  // namespace

Result<MarkedChange> saveMarkedPicture(const std::string& productFolder, std::string_view png,
                                       const std::vector<Mark>& marks, std::string_view language) {
    if (productFolder.empty()) return fail("no product is open to send the marked picture to");
    auto notes = checkedNotes(marks);
    if (!notes) return fail(notes.error());
    if (!png.starts_with(kPngSignature)) return fail("the marked picture is not a PNG image");
    const fs::path target = fs::path(productFolder) / kMarkedPictureName;
    if (auto written = writeReplacing(target, png); !written) return fail(written.error());
    return MarkedChange{markingRequestText(notes.value(), language), target.string()};
}

}  // namespace lumra::app
