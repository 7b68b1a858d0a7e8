/*
 * Checks that a product's spec and changelog are read from its folder with outer white space
 * trimmed, and that a failed read gives empty text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/workspace/product_files.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

TEST(ProductFiles, ReadTheTrimmedSpecAndChangelogOrNothing) {
    test::TempHome home;
    const fs::path folder = home.projectsRoot() / "kafe-1a2b";
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read.
    std::ofstream(folder / "LUMRA-SPEC.md") << "\n  # Kafe menüsü\n\nÖzet.\n\n";
    EXPECT_EQ(readProductSpec(folder), "# Kafe menüsü\n\nÖzet.");
    EXPECT_EQ(readChangelog(folder), "");  // missing

    fs::create_directories(folder / "LUMRA-CHANGELOG.md");  // unreadable: a folder
    EXPECT_EQ(readChangelog(folder), "");
    EXPECT_EQ(readProductSpec(home.projectsRoot() / "missing"), "");
}

}  // namespace
}  // namespace lumra::app
