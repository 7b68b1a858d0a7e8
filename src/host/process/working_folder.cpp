#include "host/process/working_folder.h"

#include <filesystem>

#include "host/files/projects_root.h"

namespace lumra::host {

Status check_working_folder(const std::string& cwd) {
    std::error_code ec;
    const auto canonical = std::filesystem::canonical(cwd, ec);
    if (ec || cwd.empty()) return fail("Güvenlik: '" + cwd + "' geçerli bir proje dizini değil.");
    const auto root = canonicalProjectsRoot();
    if (!root) return fail("Güvenlik: ev dizini bulunamadı.");
    if (!isSameOrInside(canonical, *root)) return fail("Güvenlik: '" + cwd + "' Lumra proje dizini değil.");
    return success();
}

}  // namespace lumra::host
