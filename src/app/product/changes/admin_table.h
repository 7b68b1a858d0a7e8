#pragma once

#include <filesystem>

namespace lumra::app {

// Whether the product keeps an admin panel: an SQL file of the product
// mentions the "app_admins" table outside its comments.
bool usesAdminTable(const std::filesystem::path& folder);

}  // namespace lumra::app
