/*
 * Checks how a fixed list of ignore lines is merged into a project's .gitignore, first on plain
 * text and then on a file on disk. The text function gives the new content, or nothing when no
 * line is missing, and the file function must then leave the file untouched.
 */
#include "app/github/gitignore_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_home.h"

namespace lumra::test {
namespace {

std::string allLines() {
    std::string text;
    for (const auto line : app::kGitignoreLines) (text += line) += '\n';
    return text;
}

TEST(Gitignore, AddsWhatIsMissingAndLeavesACompleteFileAlone) {
    const std::string all = allLines();
    // Every line present, some with spaces or a carriage return around them.
    std::string complete = "# mine\r\n  node_modules  \r\ncoverage\n" + all.substr(all.find('\n') + 1);
    complete.pop_back();  // no final newline, yet nothing is missing

    EXPECT_EQ(app::gitignoreWithLines(""), all);
    // The missing final newline is added first, otherwise "coverage" and the first added line
    // would run together.
    EXPECT_EQ(app::gitignoreWithLines("coverage"), "coverage\n" + all);
    EXPECT_EQ(app::gitignoreWithLines("coverage\n"), "coverage\n" + all);
    EXPECT_EQ(app::gitignoreWithLines(complete), std::nullopt);
    const auto partial = app::gitignoreWithLines("dist\n.env\nnode_modules\n");
    ASSERT_TRUE(partial);
    // The given text stays on top unchanged, and node_modules, already present, is not added
    // again.
    EXPECT_TRUE(partial->starts_with("dist\n.env\nnode_modules\n*.local\n.env.*\n")) << *partial;
    EXPECT_TRUE(partial->ends_with("ios/DerivedData/\n"));
}

TEST(Gitignore, TheFileOnDiskIsWrittenOnlyWhenSomethingIsMissing) {
    TempHome home;
    const auto file = home.path() / ".gitignore";
    ASSERT_TRUE(app::ensureGitignore(home.path()));
    EXPECT_EQ(readFile(file), allLines());

    const std::string complete = "dist\r\n" + allLines() + "extra";
    std::ofstream(file, std::ios::binary) << complete;
    // Equal content would not reveal a rewrite with the same text, so the modification time is
    // compared too.
    const auto before = std::filesystem::last_write_time(file);
    ASSERT_TRUE(app::ensureGitignore(home.path()));
    EXPECT_EQ(readFile(file), complete);
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
}

}  // namespace
}  // namespace lumra::test
