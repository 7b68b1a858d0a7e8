#include "platform/app_data_folder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

#include "platform/os_error.h"

namespace lumra::platform {
namespace {

namespace fs = std::filesystem;

// The XDG base folder for user data. A relative XDG_DATA_HOME is invalid by
// the base-directory rules and is ignored.
Result<fs::path> userDataHome() {
    if (const char* value = std::getenv("XDG_DATA_HOME"); value && *value == '/') return fs::path(value);
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "share";
    return fail("no per-user data folder: neither XDG_DATA_HOME nor HOME is set");
}

}  // namespace

Result<fs::path> appDataFolder(const std::string& identifier) {
    auto base = userDataHome();
    if (!base) return base;
    std::error_code ec;
    fs::create_directories(base.value(), ec);
    if (ec) return fail(osError(ec));

    const fs::path folder = base.value() / identifier;
    if (mkdir(folder.c_str(), 0700) == 0) return folder;
    if (errno != EEXIST) return fail(osError(errno));
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return fail(osError(errno));
    if (!S_ISDIR(info.st_mode)) return fail(osError(ENOTDIR));
    // A folder made by an older version or by hand may be open to others;
    // it holds secrets, so it is closed again.
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return fail(osError(errno));
    return folder;
}

}  // namespace lumra::platform
