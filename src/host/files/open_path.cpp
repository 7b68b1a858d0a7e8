#include "host/files/open_path.h"

#include "host/files/projects_root.h"
#include "platform/open_path.h"

namespace lumra::host {

namespace fs = std::filesystem;

Result<fs::path> check_open_path(const std::string& path) {
    std::error_code ec;
    // A NUL would cut the path short on its way to the system, so the path
    // checked would not be the path given.
    const auto canonical = path.find('\0') == std::string::npos ? fs::canonical(path, ec) : fs::path();
    if (ec || canonical.empty()) return fail("Güvenlik: '" + path + "' geçerli bir yol değil.");
    auto inside = requireInsideProjectsRoot(canonical, "Güvenlik: '" + path + "' LumraProjects dışında.");
    if (!inside) return fail(inside.error());
    return canonical;
}

Status open_path(const std::string& path) {
    auto checked = check_open_path(path);
    if (!checked) return fail(checked.error());
    return platform::openWithDefaultProgram(checked.value());
}

}  // namespace lumra::host
