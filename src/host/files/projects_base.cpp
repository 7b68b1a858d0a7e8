/*
 * Makes sure the projects root exists and returns its path as valid UTF-8 text.
 */
#include "host/files/projects_base.h"

#include "common/utf8.h"
#include "host/files/projects_root.h"
#include "platform/os_error.h"

namespace lumra::host {

namespace fs = std::filesystem;

Result<std::string> lumra_projects_base() {
    const auto root = projectsRoot();
    if (!root) return fail("ev dizini bulunamadı");
    std::error_code ec;
    fs::create_directories(*root, ec);
    if (ec) return fail(platform::osError(ec));
    const auto canonical = fs::canonical(*root, ec);
    // Failing to resolve the path is no error here: the root as projectsRoot gave it is returned
    // instead.
    return toUtf8Lossy((ec ? *root : canonical).string());
}

}  // namespace lumra::host
