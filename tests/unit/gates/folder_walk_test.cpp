/*
 * Checks which files a walk through a product folder reports, in what order, and where it stops. A
 * helper collects the relative paths the walk passes to its callback, and the tests compare that
 * list with small folders made on disk. Both the names and their order are compared, so a change
 * to either shows up.
 */
#include "app/pipeline/gates/folder_walk.h"

#include <gtest/gtest.h>

#include "product_folder.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> walked(const fs::path& folder, std::size_t maxEntries = app::kMaxWalkEntries) {
    std::vector<std::string> files;
    app::walkProductFolder(
        folder,
        [&](std::string_view relative, const fs::path& path) {
            // Ties the two arguments together: the relative path, joined to the folder, has to
            // give the full path.
            EXPECT_EQ(path, folder / fs::path(std::string(relative)));
            files.emplace_back(relative);
        },
        maxEntries);
    return files;
}

TEST(FolderWalk, VisitsFilesDepthFirstAndSkipsDependencyBuildAndSecretFolders) {
    TempHome home;
    const auto folder = home.projectsRoot() / "app";
    for (const auto* path : {"package.json", "src/App.tsx", "src/lib/db.ts", "node_modules/a/index.js",
                             "src/node_modules/b.js", ".git/config", "dist/app.js", "build/x.js", ".ssh/id_rsa",
                             ".vscode/settings.json", "coverage/lcov.info", "vendor/v.js", "distance/d.ts"})
        writeProductFile(folder, path, "x");
    // Links are not followed, neither to a folder inside the product nor to one elsewhere, so no
    // file is reported twice or from outside.
    fs::create_symlink(folder / "src", folder / "linked");
    fs::create_symlink(home.path(), folder / "home");

    // distance is visited although it begins with dist, so skipped folders are matched by their
    // whole name.
    EXPECT_EQ(walked(folder), (std::vector<std::string>{"distance/d.ts", "package.json", "src/App.tsx",
                                                        "src/lib/db.ts"}));
    EXPECT_TRUE(walked(folder / "missing").empty());
}

TEST(FolderWalk, StopsAfterItsEntryCapCountingFoldersToo) {
    TempHome home;
    const auto folder = home.projectsRoot() / "app";
    // Entries in walk order: a, a/1, a/2, b, c.
    for (const auto* path : {"a/1", "a/2", "b", "c"}) writeProductFile(folder, path, "x");

    EXPECT_EQ(walked(folder, 4), (std::vector<std::string>{"a/1", "a/2", "b"}));
    // The folder a uses up one of the two entries, which leaves room for a/1 alone.
    EXPECT_EQ(walked(folder, 2), (std::vector<std::string>{"a/1"}));
    EXPECT_EQ(walked(folder).size(), 4u);
}

}  // namespace
}  // namespace lumra::test
