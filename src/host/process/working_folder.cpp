/*
 * Accepts a working folder only if it exists and its resolved path passes the projects root check.
 */
#include "host/process/working_folder.h"

#include <filesystem>

#include "host/files/projects_root.h"

namespace lumra::host {

Status check_working_folder(const std::string& cwd) {
    std::error_code ec;
    // Links and ".." are resolved first, so the target is judged.
    const auto canonical = std::filesystem::canonical(cwd, ec);
    if (ec || cwd.empty()) return fail("Güvenlik: '" + cwd + "' geçerli bir proje dizini değil.");
    return requireInsideProjectsRoot(canonical, "Güvenlik: '" + cwd + "' Lumra proje dizini değil.");
}

}  // namespace lumra::host
