/*
 * Turns a set of colour marks and PNG bytes into a picture on disk and the change request that
 * goes with it. The marks are checked first, then the picture's opening bytes, and the file is
 * replaced after both pass, so refused input leaves an earlier picture as it was. The request text
 * is built last, from the checked notes.
 */
#include "app/product/pictures/marked_change.h"

#include <algorithm>
#include <filesystem>

#include "app/pipeline/gates/file_text.h"
#include "app/workspace/unicode_text.h"
#include "common/utf8.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

// The view's length comes from the terminating zero, which works because none of the signature's
// eight bytes is zero.
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

Result<std::vector<ColorNote>> checkedNotes(const std::vector<Mark>& marks) {
    if (marks.empty()) return fail("a marked picture needs at least one marked colour");
    std::vector<ColorNote> notes;
    for (const auto& mark : marks) {
        const auto color = enumFromName<MarkColor>(mark.color);
        // An unknown colour may hold any bytes, so it is made well-formed for the message; the
        // later messages use the name as it is, since it has matched a known one by then.
        if (!color) return fail("unknown mark colour '" + toUtf8Lossy(mark.color) + "'");
        if (std::any_of(notes.begin(), notes.end(), [&](const ColorNote& seen) { return seen.color == *color; }))
            return fail("the colour '" + mark.color + "' is marked twice");
        if (trimmed(mark.note).empty()) return fail("the " + mark.color + " mark has no note");
        notes.push_back({*color, mark.note});
    }
    return notes;
}

}  // namespace

Result<MarkedChange> saveMarkedPicture(const std::string& productFolder, std::string_view png,
                                       const std::vector<Mark>& marks, std::string_view language) {
    if (productFolder.empty()) return fail("no product is open to send the marked picture to");
    auto notes = checkedNotes(marks);
    if (!notes) return fail(notes.error());
    if (!png.starts_with(kPngSignature)) return fail("the marked picture is not a PNG image");
    const fs::path target = fs::path(productFolder) / kMarkedPictureName;
    if (auto written = writeFileReplacing(target, png); !written) return fail(written.error());
    return MarkedChange{markingRequestText(notes.value(), language), target.string()};
}

}  // namespace lumra::app
