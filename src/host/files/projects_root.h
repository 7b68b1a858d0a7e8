#pragma once

#include <filesystem>
#include <optional>

namespace lumra::host {

// The user's home folder: HOME, else USERPROFILE; none when neither is set.
std::optional<std::filesystem::path> homeFolder();

// The folder "LumraProjects" inside the home folder, the only area in which
// the host runs programs, opens folders or copies files.
std::optional<std::filesystem::path> projectsRoot();

// The canonical form of the projects root, or the plain root when it does not
// exist yet; none without a home folder.
std::optional<std::filesystem::path> canonicalProjectsRoot();

// True when `path` equals `folder` or lies below it, compared component by
// component (so "/a/LumraProjects2" is not inside "/a/LumraProjects").
// Both paths are expected in canonical form.
bool isSameOrInside(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace lumra::host
