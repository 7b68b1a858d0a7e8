#pragma once

#include <filesystem>
#include <utility>

#include "common/result.h"

namespace lumra::platform {

// An open folder in which files are then created and replaced by name. It is
// reached without passing through any symbolic link, so it stays the folder
// that its path named when it was opened, whatever happens to that path
// afterwards: a check made on the path holds for the handle.
class FolderHandle {
public:
    // Opens the folder at the absolute `path`; fails with the system's text
    // when it is missing, not a folder, or any part of it is a symbolic link.
    static Result<FolderHandle> openWithoutLinks(const std::filesystem::path& path);

    FolderHandle(FolderHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    ~FolderHandle();

    int native() const { return fd_; }

private:
    explicit FolderHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace lumra::platform
