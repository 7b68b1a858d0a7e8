/*
 * Decides whether a path belongs to the projects root, resolving the root anew for each check so
 * that links in its own path do not cause a mismatch.
 */
#include "host/files/projects_root.h"

#include <system_error>

namespace lumra::host {

namespace fs = std::filesystem;

std::optional<fs::path> canonicalProjectsRoot() {
    auto root = projectsRoot();
    if (!root) return std::nullopt;
    std::error_code ec;
    auto canonical = fs::canonical(*root, ec);
    return ec ? *root : canonical;
}

bool isSameOrInside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (const auto& component : folder) {
        if (component.empty()) continue;  // a trailing separator adds an empty last component
        // "/a/P/x" against "/a/P" matches "/", "a" and "P" and is inside; "/a" runs out of
        // components before "P" and is not.
        if (p == path.end() || *p != component) return false;
        ++p;
    }
    return true;
}

Status requireInsideProjectsRoot(const fs::path& path, const std::string& outside) {
    const auto root = canonicalProjectsRoot();
    if (!root) return fail("Güvenlik: ev dizini bulunamadı.");
    if (!isSameOrInside(path, *root)) return fail(outside);
    return success();
}

}  // namespace lumra::host
