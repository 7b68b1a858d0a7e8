#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumra::host {

// What start-up finds in the application's resource folder (the folder of the
// executable). Written once at start-up, read-only afterwards.
struct ResourceLookups {
    // Folder holding a bundled Node.js executable, put first on PATH.
    std::optional<std::filesystem::path> local_node_dir;
    // The edit proxy script "lumra-proxy.mjs".
    std::optional<std::filesystem::path> proxy_script_path;
};

// Looks in "<folder>/resources" first, then in `folder` itself. A Node.js
// runtime is a folder "node" laid out as the Linux distribution ships it,
// with its executable in "bin".
ResourceLookups findResources(const std::filesystem::path& folder);

// The PATH value with `folder` put first, or nothing when PATH stays as it is:
// an entry already denotes the same folder (compared component by component
// after resolving), or the folder's name contains ":", which PATH cannot carry.
std::optional<std::string> pathWithFolderFirst(const std::string& currentPath, const std::filesystem::path& folder);

}  // namespace lumra::host
