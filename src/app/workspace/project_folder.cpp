#include "app/workspace/project_folder.h"

#include <system_error>

#include "app/workspace/unicode_text.h"
#include "common/clock.h"
#include "common/home_folder.h"
#include "common/utf8.h"
#include "platform/os_error.h"

namespace lumra::app {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStemLength = 40;
// How many further milliseconds are tried when a name is taken; more than
// that many products with one idea means something else is wrong.
constexpr int kNameAttempts = 100;

bool keptInName(char32_t point) {
    return (point >= U'a' && point <= U'z') || (point >= U'0' && point <= U'9') || point == U'-' ||
           isWhiteSpace(point);
}

}  // namespace

std::string folderStem(std::string_view idea) {
    std::string kept;
    for (const char32_t point : codePoints(decomposedCompat(lowerCased(idea)))) {
        if (keptInName(point)) kept += utf8Of(std::u32string(1, point));
    }
    // Only ASCII is left, but the white space may still be Unicode blanks.
    std::string stem;
    bool inBlank = false;
    for (const char32_t point : codePoints(trimmed(kept))) {
        if (isWhiteSpace(point)) {
            inBlank = true;
            continue;
        }
        if (inBlank) stem += '-';
        inBlank = false;
        stem += static_cast<char>(point);
    }
    std::string collapsed;
    for (const char c : stem) {
        if (c == '-' && !collapsed.empty() && collapsed.back() == '-') continue;
        collapsed += c;
    }
    collapsed = collapsed.substr(0, kStemLength);
    if (!collapsed.empty() && collapsed.front() == '-') collapsed.erase(0, 1);
    if (!collapsed.empty() && collapsed.back() == '-') collapsed.pop_back();
    return collapsed.empty() ? "proje" : collapsed;
}

std::string folderSuffix(std::int64_t millis) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string digits;
    // The magnitude without negating: -INT64_MIN does not fit.
    auto value = millis < 0 ? ~static_cast<std::uint64_t>(millis) + 1 : static_cast<std::uint64_t>(millis);
    do {
        digits.insert(digits.begin(), kDigits[value % 36]);
        value /= 36;
    } while (value > 0);
    std::string suffix = "-";
    suffix.append(digits, digits.size() > 4 ? digits.size() - 4 : 0);
    return suffix;
}

Result<fs::path> createProjectFolder(const fs::path& root, std::string_view idea, std::int64_t millis) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return fail(toUtf8Lossy(root.string()) + ": " + platform::osError(ec));
    const std::string stem = folderStem(idea);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path folder = root / (stem + folderSuffix(millis + attempt));
        // create_directory answers false for a name that already exists, so
        // an older product's folder is never handed out again.
        if (fs::create_directory(folder, ec)) return fs::absolute(folder);
        if (ec && ec != std::errc::file_exists)
            return fail(toUtf8Lossy(folder.string()) + ": " + platform::osError(ec));
    }
    return fail(toUtf8Lossy((root / stem).string()) + "-…: every name tried already exists");
}

Result<fs::path> createProjectFolder(std::string_view idea) {
    const auto root = projectsRoot();
    if (!root) return fail("ev dizini bulunamadı");
    return createProjectFolder(*root, idea, wallClockMillis());
}

}  // namespace lumra::app
