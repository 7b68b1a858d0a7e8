/*
 * Reads, replaces and removes small files meant for the current user alone. A write goes to a
 * temporary file in the same folder and is renamed over the old file, so a reader finds either the
 * old or the new content. An interrupted write can leave its temporary file behind, and removal
 * therefore looks for those as well.
 */
#include "platform/posix/private_files.h"

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"

namespace lumra::platform {
namespace {

namespace fs = std::filesystem;

// For "token" the temporary files are named ".token." plus six characters; removal relies on the
// same pattern.
std::string tempPrefix(const std::string& name) { return "." + name + "."; }

// Makes a rename inside `folder` survive a crash.
void syncFolder(const fs::path& folder) {
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

Result<std::optional<std::string>> readPrivateFile(const fs::path& folder, const std::string& name) {
    UniqueFd file(::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) {
        // A missing file is an ordinary answer, an empty optional, and not an error.
        if (errno == ENOENT) return std::optional<std::string>();
        return fail(osError(errno));
    }
    std::string content;
    char buffer[4096];
    while (true) {
        const auto n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(osError(errno));
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>(std::move(content));
}

Status writePrivateFile(const fs::path& folder, const std::string& name, const std::string& content) {
    // mkostemp replaces the six X in place, so afterwards temp holds the real name for the unlink
    // or rename.
    std::string temp = (folder / (tempPrefix(name) + "XXXXXX")).string();
    // mkostemp creates the file with mode 0600, so the content is never
    // readable by others, not even for a moment.
    UniqueFd file(::mkostemp(temp.data(), O_CLOEXEC));
    if (!file.valid()) return fail(osError(errno));

    // The code is passed in because unlink may itself change errno.
    auto abandon = [&temp](int code) {
        ::unlink(temp.c_str());
        return fail(osError(code));
    };
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (!file.writeAll(content) || ::fsync(file.get()) != 0) return abandon(errno);
    if (file.closeAndCheck() != 0) return abandon(errno);
    if (::rename(temp.c_str(), (folder / name).c_str()) != 0) return abandon(errno);
    syncFolder(folder);
    return success();
}

Status removePrivateFile(const fs::path& folder, const std::string& name) {
    // A file that is already gone counts as removed, and the search for leftovers still runs.
    if (::unlink((folder / name).c_str()) != 0 && errno != ENOENT) return fail(osError(errno));
    const auto prefix = tempPrefix(name);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto leftover = it->path().filename().string();
        // The length check spares the files of longer names. For "a" the prefix ".a." also begins
        // ".a.b.123456", a temporary file of "a.b", but that has 11 characters instead of 9.
        if (leftover.starts_with(prefix) && leftover.size() == prefix.size() + 6) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    return success();
}

}  // namespace lumra::platform
