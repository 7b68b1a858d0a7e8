#include "app/workspace/projects_root_guard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "common/ascii_case.h"

namespace lumra::app {

namespace {

// The system folders no product may live in or below.
constexpr std::array<std::string_view, 8> kSystemFolders{"/etc",  "/usr",    "/var",   "/bin",
                                                         "/sbin", "/boot", "/System", "/Windows"};

bool hasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// `path` with forward slashes only, no repeated or trailing slash, no
// extended-length prefix.
std::string slashed(std::string_view path) {
    std::string text;
    // "\\?\UNC\server\share" names the same folder as "\\server\share".
    if (startsWithIgnoringAsciiCase(path, "\\\\?\\UNC\\")) {
        path.remove_prefix(8);
        text = "/";
    } else if (startsWithIgnoringAsciiCase(path, "\\\\?\\")) {
        path.remove_prefix(4);
    }
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == '/' && !text.empty() && text.back() == '/') continue;
        text += c;
    }
    if (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

bool isInsideProjectsRoot(std::string_view folder) {
    std::string path = slashed(folder);
    if (path.empty()) return false;

    std::string drive;
    if (hasDrive(path)) {
        drive = path.substr(0, 2);
        path.erase(0, 2);
    }
    // A relative folder would be resolved against wherever a program happens
    // to start; a product folder is always absolute.
    if (path.empty() || path.front() != '/') return false;

    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }

    // The root of a drive or of the file system itself.
    if (segments.empty()) return false;
    std::string normalized;
    for (const auto& segment : segments) normalized += "/" + segment;
    // Drive-letter paths belong to a file system that ignores case.
    for (const auto system : kSystemFolders) {
        const bool same = drive.empty() ? normalized == system : equalsIgnoringAsciiCase(normalized, system);
        const bool below = drive.empty() ? normalized.starts_with(std::string(system) + "/")
                                         : startsWithIgnoringAsciiCase(normalized, std::string(system) + "/");
        if (same || below) return false;
    }
    return std::find(segments.begin(), segments.end(), "LumraProjects") != segments.end();
}

std::string unsafeFolderMessage(std::string_view folder) {
    return "Güvenlik: '" + std::string(folder) + "' dizininde çalışılamaz.";
}

}  // namespace lumra::app
