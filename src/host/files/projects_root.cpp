#include "host/files/projects_root.h"

#include <cstdlib>
#include <system_error>

namespace lumra::host {

namespace fs = std::filesystem;

std::optional<fs::path> homeFolder() {
    for (const char* name : {"HOME", "USERPROFILE"}) {
        if (const char* value = std::getenv(name)) return fs::path(value);
    }
    return std::nullopt;
}

std::optional<fs::path> projectsRoot() {
    auto home = homeFolder();
    if (!home) return std::nullopt;
    return *home / "LumraProjects";
}

std::optional<fs::path> canonicalProjectsRoot() {
    auto root = projectsRoot();
    if (!root) return std::nullopt;
    std::error_code ec;
    auto canonical = fs::canonical(*root, ec);
    return ec ? *root : canonical;
}

bool isSameOrInside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator adds an empty last component
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace lumra::host
