#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/home_folder.h"
#include "common/result.h"

namespace lumra::host {

using lumra::homeFolder;
using lumra::projectsRoot;

// The canonical form of the projects root, or the plain root when it does not
// exist yet; none without a home folder.
std::optional<std::filesystem::path> canonicalProjectsRoot();

// True when `path` equals `folder` or lies below it, compared component by
// component (so "/a/LumraProjects2" is not inside "/a/LumraProjects").
// Both paths are expected in canonical form.
bool isSameOrInside(const std::filesystem::path& path, const std::filesystem::path& folder);

// The path rule shared by every command that runs, opens or writes something:
// refuses a canonical `path` that is not the projects root or inside it, with
// "Güvenlik: ev dizini bulunamadı." without a home folder, else with `outside`.
Status requireInsideProjectsRoot(const std::filesystem::path& path, const std::string& outside);

}  // namespace lumra::host
