#include "platform/folder_handle.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/os_error.h"
#include "platform/posix/unique_fd.h"

namespace lumra::platform {

Result<FolderHandle> FolderHandle::openWithoutLinks(const std::filesystem::path& path) {
    if (!path.is_absolute()) return fail(osError(EINVAL));
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd current(::open("/", kFlags));
    if (!current.valid()) return fail(osError(errno));
    // One component at a time, each relative to the folder opened before it,
    // so a link anywhere on the way is refused rather than followed.
    for (const auto& part : path.relative_path()) {
        if (part.empty()) continue;  // a trailing separator
        UniqueFd next(::openat(current.get(), part.c_str(), kFlags));
        if (!next.valid()) return fail(osError(errno));
        current = std::move(next);
    }
    return FolderHandle(current.release());
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FolderHandle::~FolderHandle() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace lumra::platform
