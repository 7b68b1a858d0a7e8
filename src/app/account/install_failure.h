#pragma once

#include <optional>
#include <string_view>

namespace lumra::app {

// Why an installation of Claude Code did not leave a working program: no
// download, nowhere to write, installed but not starting, or anything else.
enum class InstallFailureKind { Network, Permission, Partial, Generic };

// "network", "permission", "partial" or "generic".
std::string_view installFailureKindName(InstallFailureKind kind);

// Reads the installer's failure text: network phrases are tried before
// permission phrases; an unrecognised failure of an installer that exited 0
// is "partial" (it reported success, yet the program does not start).
InstallFailureKind classifyInstallFailure(std::string_view text, int exitCode);

}  // namespace lumra::app
