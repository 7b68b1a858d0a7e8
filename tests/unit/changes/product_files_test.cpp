/*
 * Builds small product folders in a temporary home and runs two file helpers on them. One looks
 * for the admin table in the product's SQL, where comments, other file types and dependencies must
 * not count. The other deletes generated store images and must not reach through symbolic links to
 * files elsewhere.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/product/changes/admin_table.h"
#include "app/product/changes/store_images.h"
#include "gates/product_folder.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

TEST(AdminTable, OnlyWhatTheSqlReallySaysCounts) {
    struct Case {
        const char* name;
        std::string file;
        std::string content;
        bool admin;
    };
    // Comments can only be skipped correctly by also following strings. The dashes in 'a -- b'
    // start no comment, so the insert after them counts. In 'it''s' the doubled quote belongs to
    // the string, which is closed before the real comment begins.
    const std::vector<Case> cases{
        {"a table in a migration", "supabase/migrations/002_admin.sql",
         "create table public.app_admins (user_id uuid primary key);\n", true},
        {"a line comment", "supabase/migrations/001.sql", "-- later: app_admins\ncreate table notes (id int);\n",
         false},
        {"a block comment", "supabase/migrations/001.sql", "/* app_admins\n */ create table notes (id int);\n",
         false},
        {"dashes inside a string", "db/seed.sql",
         "insert into notes values ('a -- b'); insert into app_admins values ('x');\n", true},
        {"a doubled quote and a comment", "db/seed.sql", "select 'it''s'; -- app_admins\n", false},
        {"not an SQL file", "src/admin.ts", "const table = 'app_admins';\n", false},
        {"dependencies are not read", "node_modules/pkg/schema.sql", "create table app_admins ();\n", false},
    };
    const TempHome home;
    int index = 0;
    for (const auto& c : cases) {
        // A folder of its own for a case keeps the SQL of earlier cases out of the answer.
        const fs::path folder = home.path() / ("product-" + std::to_string(index++));
        writeProductFile(folder, c.file, c.content);
        // A harmless migration beside the tested file means the search has to look past one SQL
        // file, and a negative answer never comes from a folder without SQL.
        writeProductFile(folder, "supabase/migrations/000_init.sql", "create table profiles (id uuid);\n");
        EXPECT_EQ(app::usesAdminTable(folder), c.admin) << c.name;
    }
}

TEST(StoreImages, TheStaleImagesGoAndNothingOutsideIsTouched) {
    const TempHome home;
    const fs::path folder = home.path() / "product";
    const fs::path outside = home.path() / "elsewhere";
    // Number 2 is left out because it becomes a link below. Number 6 is created separately and has
    // to survive, so the names to delete are not simply every screenshot.
    const std::vector<std::string> stale{"screenshot-1.png", "screenshot-3.png", "screenshot-4.png",
                                         "screenshot-5.png", "icon-512.png",     "feature-graphic.png"};
    for (const auto& name : stale) writeProductFile(folder, "store-assets/" + name, "png");
    writeProductFile(folder, "store-assets/screenshot-6.png", "png");
    writeProductFile(folder, "store-assets/listing.json", "{}");
    writeProductFile(outside, "screenshot-2.png", "mine");
    fs::create_symlink(outside / "screenshot-2.png", folder / "store-assets" / "screenshot-2.png");

    app::removeStaleStoreImages(folder);

    // The link screenshot-2.png is gone from the folder, while the next check finds its target
    // unchanged: the link is removed, not followed.
    EXPECT_EQ(folderEntries(folder / "store-assets"), (std::vector<std::string>{"listing.json", "screenshot-6.png"}));
    EXPECT_EQ(readFile(outside / "screenshot-2.png"), "mine");
}

TEST(StoreImages, ALinkedAssetsFolderIsLeftAlone) {
    const TempHome home;
    const fs::path folder = home.path() / "product";
    const fs::path outside = home.path() / "elsewhere";
    writeProductFile(outside, "screenshot-1.png", "mine");
    fs::create_directories(folder);
    // Here the folder itself is the link, so deleting by path would remove the real files in the
    // other place.
    fs::create_directory_symlink(outside, folder / "store-assets");

    app::removeStaleStoreImages(folder);
    // A product folder that does not exist must be accepted without an exception.
    app::removeStaleStoreImages(home.path() / "missing");

    EXPECT_EQ(readFile(outside / "screenshot-1.png"), "mine");
}

}  // namespace
}  // namespace lumra::test
