/*
 * Turns a program name into the path to start, searching the given folders first; the one-argument
 * form takes them from the running process.
 */
#include "host/process/program_resolver.h"

#include <cstdlib>
#include <filesystem>

#include "host/files/projects_root.h"
#include "platform/search_path.h"

namespace lumra::host {
std::string resolve_program(const std::string& name, const std::string& searchPath,
                            const std::optional<std::string>& home) {
    if (name.empty() || name.find('/') != std::string::npos) return name;

    std::string folders = searchPath;
    // The home folder goes last, so PATH wins: "/usr/bin" with home "/home/u" searches
    // "/usr/bin:/home/u/.local/bin".
    if (home) folders += platform::kSearchPathSeparator + (std::filesystem::path(*home) / ".local" / "bin").string();
    return platform::findOnSearchPath(name, folders).value_or(name);
}

std::string resolve_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    const auto home = homeFolder();
    return resolve_program(name, path ? path : "", home ? std::optional(home->string()) : std::nullopt);
}

}  // namespace lumra::host
