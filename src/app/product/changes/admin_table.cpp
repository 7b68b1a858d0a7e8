/*
 * Searches a product's SQL files for the admin table's name, with comments removed first so that a
 * mere remark does not count.
 */
#include "app/product/changes/admin_table.h"

#include "app/pipeline/gates/file_text.h"
#include "app/pipeline/gates/folder_walk.h"
#include "app/pipeline/gates/source_comments.h"

namespace lumra::app {

bool usesAdminTable(const std::filesystem::path& folder) {
    bool found = false;
    walkProductFolder(folder, [&](std::string_view relativePath, const std::filesystem::path& path) {
        // The walk is not cut short, so after a hit the remaining files are skipped unread.
        if (found || !relativePath.ends_with(".sql")) return;
        const auto text = readFileText(path);
        if (text && withoutComments(*text, CommentSyntax::Sql).find("app_admins") != std::string::npos) found = true;
    });
    return found;
}

}  // namespace lumra::app
