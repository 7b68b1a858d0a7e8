/*
 * Checks how an idea text becomes a new folder on disk. The pure steps come first: folderStem
 * reduces the idea to a short ASCII name and folderSuffix turns a time into four base-36 digits.
 * createProjectFolder joins the two with a hyphen, and the later tests run it inside a temporary
 * home to cover missing parents, names already taken and a root that cannot be made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/workspace/project_folder.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;
using test::TempHome;

TEST(ProjectFolder, NamesFolderAfterTheIdeaInPlainLowerCaseAscii) {
    struct Case {
        std::string idea;
        std::string stem;
    };
    // The two long ideas meet the 40 character limit differently. The first is cut right after
    // "kuaforler", which ends on character 40, so "-icin" is lost. In the second, character 40 is
    // the hyphen before "def", and dropping it leaves 39. Ideas without a usable letter or digit
    // fall back to "proje".
    const std::vector<Case> cases{
        {"Kafe menü sitesi", "kafe-menu-sitesi"},
        {"Çiçekçi Şükrü'nün ığdır siparişleri", "cicekci-sukrunun-gdr-siparisleri"},
        {"İSTANBUL ŞUBESİ", "istanbul-subesi"},
        {"ＡＢＣ１２３ ﬁle", "abc123-file"},  // full-width letters and a ligature decompose too
        {"  --Hello \t  World--  ", "hello-world"},
        {"a - b", "a-b"},
        {"🎉🎉🎉", "proje"},
        {"!!! ???", "proje"},
        {"", "proje"},
        // Cut at 40 characters (the dotless ı has no a–z form and is dropped
        // first); a hyphen left at the end of the cut goes.
        {"online randevu ve ödeme sayfası kuaförler için", "online-randevu-ve-odeme-sayfas-kuaforler"},
        {"abcdefghijklmnopqrstuvwxyz0123456789abc def", "abcdefghijklmnopqrstuvwxyz0123456789abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(folderStem(c.idea), c.stem) << c.idea;
}

TEST(ProjectFolder, SuffixIsTheLastFourBase36DigitsOfTheTime) {
    EXPECT_EQ(folderSuffix(1679616 + 35), "-000z");  // 36^4 + 35 is "1000z"
    EXPECT_EQ(folderSuffix(1765771200000), "-kxs0");  // "mj6mkxs0"
}

TEST(ProjectFolder, CreatesTheFolderWithItsParentsUnderTheRoot) {
    TempHome home;
    const fs::path root = home.path() / "a" / "b" / "LumraProjects";
    const auto folder = createProjectFolder(root, "🎉", 1679616 + 35);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder.value(), root / "proje-000z");
    EXPECT_TRUE(fs::is_directory(folder.value()));

    // Without a root and a time the folder lands under the temporary home and its suffix depends
    // on the clock, so only the stem and the four character length can be checked.
    const auto inHome = createProjectFolder("Kafe menü");
    ASSERT_TRUE(inHome) << inHome.error();
    EXPECT_EQ(inHome.value().parent_path(), home.path() / "LumraProjects");
    EXPECT_TRUE(inHome.value().filename().string().starts_with("kafe-menu-"));
    EXPECT_EQ(inHome.value().filename().string().size(), std::string("kafe-menu-").size() + 4);
}

TEST(ProjectFolder, NeverHandsOutAFolderThatAlreadyExists) {
    TempHome home;
    const fs::path root = home.projectsRoot();
    const std::int64_t now = 1679616 + 35;
    // An older product whose suffix came round again.
    fs::create_directories(root / "kafe-000z");
    std::ofstream(root / "kafe-000z" / "LUMRA-SPEC.md") << "older product";
    // A plain file that happens to hold the next name.
    std::ofstream(root / "kafe-0010") << "x";

    // A taken name moves the suffix on by one in base 36: 000z is a folder and 0010 a file, so
    // 0011 is the first free one.
    const auto folder = createProjectFolder(root, "Kafe", now);
    ASSERT_TRUE(folder) << folder.error();
    EXPECT_EQ(folder.value(), root / "kafe-0011");
    EXPECT_TRUE(fs::is_empty(folder.value()));
    EXPECT_TRUE(fs::exists(root / "kafe-000z" / "LUMRA-SPEC.md"));

    const auto again = createProjectFolder(root, "Kafe", now);
    ASSERT_TRUE(again) << again.error();
    EXPECT_EQ(again.value(), root / "kafe-0012");
}

TEST(ProjectFolder, ReportsWhyTheRootCannotBeCreated) {
    TempHome home;
    std::ofstream(home.path() / "blocked") << "a file, not a folder";
    // A regular file in the middle of the path makes creating the parents fail, and the error has
    // to name the path.
    const auto folder = createProjectFolder(home.path() / "blocked" / "LumraProjects", "Kafe", 0);
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().find("blocked"), std::string::npos) << folder.error();
}

}  // namespace
}  // namespace lumra::app
