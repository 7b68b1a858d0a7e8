#include "host/files/copy_file.h"

#include "host/files/projects_root.h"
#include "platform/file_copy.h"
#include "platform/folder_handle.h"

namespace lumra::host {

namespace fs = std::filesystem;

Result<CopyTarget> check_copy_target(const std::string& dest) {
    const fs::path target(dest);
    const auto name = target.filename().string();
    // No parent ("/"), or no file name to create ("folder/", "..", "."): a
    // file cannot be copied to such a target.
    if (dest.empty() || !target.has_relative_path() || name.empty() || name == "." || name == "..")
        return fail("Güvenlik: geçersiz hedef.");

    std::error_code ec;
    // A NUL would cut the path short on its way to the system.
    const auto folder = dest.find('\0') == std::string::npos ? fs::canonical(target.parent_path(), ec) : fs::path();
    if (ec || folder.empty()) return fail("Güvenlik: '" + dest + "' geçerli bir hedef değil.");
    auto inside = requireInsideProjectsRoot(folder, "Güvenlik: '" + dest + "' LumraProjects dışında.");
    if (!inside) return fail(inside.error());

    // Looked at without following: a link, even one to nowhere, is refused.
    if (fs::symlink_status(folder / name, ec).type() == fs::file_type::symlink)
        return fail("Güvenlik: '" + dest + "' bir sembolik bağ.");
    return CopyTarget{folder, name};
}

Status copy_file(const std::string& src, const std::string& dest) {
    auto target = check_copy_target(dest);
    if (!target) return fail(target.error());
    // The folder is opened without passing any link, so it is still the one
    // that was checked, even if its path changed since.
    auto folder = platform::FolderHandle::openWithoutLinks(target.value().folder);
    if (!folder) return fail(folder.error());
    return platform::copyFileInto(src, folder.value(), target.value().name);
}

}  // namespace lumra::host
