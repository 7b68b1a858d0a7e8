#include "common/home_folder.h"

#include <cstdlib>

namespace lumra {

namespace fs = std::filesystem;

std::optional<fs::path> homeFolder() {
    for (const char* name : {"HOME", "USERPROFILE"}) {
        // An empty or relative value would make every rule below relative to
        // whatever folder the process happens to run in: it counts as unset.
        const char* value = std::getenv(name);
        if (value && fs::path(value).is_absolute()) return fs::path(value);
    }
    return std::nullopt;
}

std::optional<fs::path> projectsRoot() {
    auto home = homeFolder();
    if (!home) return std::nullopt;
    return *home / "LumraProjects";
}

}  // namespace lumra
