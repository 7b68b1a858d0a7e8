/*
 * Reads two fixed Markdown files from a product folder through one shared helper that loads the
 * whole file and trims it.
 */
#include "app/workspace/product_files.h"

#include <fstream>
#include <sstream>

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

std::string readTrimmed(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    // A read error drops the partial text, so callers never get half a file.
    if (in.bad()) return {};
    return trimmed(text.str());
}

}  // namespace

std::string readProductSpec(const std::filesystem::path& folder) { return readTrimmed(folder / "LUMRA-SPEC.md"); }

std::string readChangelog(const std::filesystem::path& folder) { return readTrimmed(folder / "LUMRA-CHANGELOG.md"); }

}  // namespace lumra::app
