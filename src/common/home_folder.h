#pragma once

#include <filesystem>
#include <optional>

namespace lumra {

// The user's home folder: HOME, else USERPROFILE; none when neither holds an
// absolute path.
std::optional<std::filesystem::path> homeFolder();

// The folder "LumraProjects" inside the home folder: every product folder is
// one of its direct children, and it is the only area in which the host runs
// programs, opens folders or copies files.
std::optional<std::filesystem::path> projectsRoot();

}  // namespace lumra
