/*
 * Finds bundled files beside the executable and works out a PATH value with a given folder in
 * front. Both only read the file system and return results; changing the environment is left to
 * the caller.
 */
#include "host/startup/resource_folder.h"

#include <system_error>

#include "platform/search_path.h"

namespace lumra::host {

namespace fs = std::filesystem;

namespace {

// The error_code overload makes an unreadable or absent path count as not found instead of
// throwing.
bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The path with links resolved as far as it exists, and without "." and ".."
// or a trailing separator, so two spellings of one folder compare equal.
fs::path comparable(const fs::path& path) {
    std::error_code ec;
    auto resolved = fs::weakly_canonical(path, ec);
    if (ec) resolved = path.lexically_normal();
    // A trailing separator leaves an empty file name, so /opt/app/ becomes /opt/app; the root
    // itself is kept.
    if (!resolved.has_filename() && resolved.has_parent_path() && resolved != resolved.root_path())
        resolved = resolved.parent_path();
    return resolved;
}

}  // namespace

ResourceLookups findResources(const fs::path& folder) {
    ResourceLookups found;
    // Each item is looked up on its own, so the two may come from different folders.
    for (const auto& base : {folder / "resources", folder}) {
        if (!found.local_node_dir && isRegularFile(base / "node" / "bin" / "node"))
            found.local_node_dir = base / "node" / "bin";
        if (!found.proxy_script_path && isRegularFile(base / "lumra-proxy.mjs"))
            found.proxy_script_path = base / "lumra-proxy.mjs";
    }
    return found;
}

std::optional<std::string> pathWithFolderFirst(const std::string& currentPath, const fs::path& folder) {
    const std::string entry = folder.string();
    if (entry.find(platform::kSearchPathSeparator) != std::string::npos) return std::nullopt;
    const auto target = comparable(folder);
    for (const auto& existing : platform::splitSearchPath(currentPath)) {
        if (comparable(existing) == target) return std::nullopt;
    }
    // No separator is added to an empty PATH, since an empty entry would mean the current
    // directory.
    return currentPath.empty() ? entry : entry + platform::kSearchPathSeparator + currentPath;
}

}  // namespace lumra::host
