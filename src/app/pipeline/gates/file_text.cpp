/*
 * Reads whole files as bytes and replaces files by writing a sibling and renaming it over the
 * target. Failures come back as none or as an error naming the path, and a failed write or rename
 * tries to remove the sibling.
 */
#include "app/pipeline/gates/file_text.h"

#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include "common/utf8.h"
#include "platform/os_error.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

// Twelve random hex digits keep writers apart: "a.json" may become "a.json.03f9c2d41b7e.tmp".
// Sharing the folder keeps the rename within one file system.
fs::path temporaryBeside(const fs::path& target) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string name = target.filename().string() + ".";
    for (int i = 0; i < 12; ++i) name += kHex[random() % 16];
    return target.parent_path() / (name + ".tmp");
}

Error writeError(const fs::path& path, const std::error_code& code) {
    return fail("cannot write " + toUtf8Lossy(path.string()) + ": " + platform::osError(code));
}

}  // namespace

std::optional<std::string> readFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file sets a failure flag on `text` only, so it gives an empty string, not none.
    if (file.bad()) return std::nullopt;
    return text.str();
}

Status writeFileReplacing(const std::filesystem::path& target, std::string_view bytes) {
    const fs::path temporary = temporaryBeside(target);
    std::error_code ignored;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return writeError(temporary, {errno, std::generic_category()});
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a late write error shows before the rename.
        file.close();
        if (!file) {
            // Saved first, as the removal may change errno.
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

}  // namespace lumra::app
