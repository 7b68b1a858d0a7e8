#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The app's own check before any agent run or build works in `folder`: true
// only for an absolute path (POSIX or with a drive letter, backslashes and
// the extended-length prefix allowed) that, once "." and ".." are resolved,
// is not the file-system root or a system folder and has a segment named
// exactly "LumraProjects". A check on the text alone; the host checks the
// real path again before it runs anything.
bool isInsideProjectsRoot(std::string_view folder);

// What an agent run or a build answers for a folder that fails the check:
// "Güvenlik: '<folder>' dizininde çalışılamaz."
std::string unsafeFolderMessage(std::string_view folder);

}  // namespace lumra::app
