/*
 * Cuts a PATH value into folders and tries them in order, so the first folder holding a runnable
 * file of that name wins.
 */
#include "platform/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

namespace lumra::platform {

const char kSearchPathSeparator = ':';

std::vector<std::string> splitSearchPath(const std::string& value) {
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= value.size()) {
        // After the last separator find gives npos, which min turns into the text's size. "/a::/b"
        // yields 0 to 2, an empty piece at 3 that is skipped, and 4 to 6.
        const size_t end = std::min(value.find(kSearchPathSeparator, start), value.size());
        if (end > start) folders.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    // Folders can pass the X_OK test too, so the regular-file test keeps them out.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findOnSearchPath(const std::string& name, const std::string& searchPath) {
    for (const auto& folder : splitSearchPath(searchPath)) {
        std::string candidate = folder + "/" + name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace lumra::platform
