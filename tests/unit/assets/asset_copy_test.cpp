/*
 * Runs addAssets against real folders in a temporary home, with host::copy_file doing the copying.
 * A picked picture lands in the product's public/assets folder under a free lower-case name, and
 * its /assets/ reference is returned in pick order. A failure ends the run with an error, while
 * references to files copied before it stay in the result. Folders that lead out of the products
 * root through a link are refused, with nothing written on the other side.
 */
#include "app/product/assets/asset_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "host/files/copy_file.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the text can be read as soon as this
// returns.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A product in a fresh products root, pictures outside it, and the host's
// checked copy as the copier.
class AssetCopyTest : public ::testing::Test {
protected:
    AssetCopyTest() {
        fs::create_directories(product);
        writeFile(outside / "a" / "Logo.PNG", "first logo");
        writeFile(outside / "b" / "Logo.PNG", "second logo");
    }

    app::AddedAssets add(const std::vector<std::string>& picked) {
        return app::addAssets(product, picked, host::copy_file);
    }

    TempHome home;
    // These paths are initialised in declaration order, each from members above it, and before the
    // constructor body writes the pictures.
    fs::path product = home.projectsRoot() / "kafe-menu";
    fs::path assets = product / "public" / "assets";
    fs::path outside = home.path() / "Pictures";
};

TEST_F(AssetCopyTest, CopiesPicturesFromOutsideUnderFreeNames) {
    writeFile(assets / "logo.png", "placeholder");
    // Both picks want logo.png, which is taken: the first gets logo-2.png, and the second must see
    // that name as taken too and gets logo-3.png.
    const auto added = add({(outside / "a" / "Logo.PNG").string(), (outside / "b" / "Logo.PNG").string()});
    EXPECT_FALSE(added.error) << *added.error;
    EXPECT_EQ(added.references, (std::vector<std::string>{"/assets/logo-2.png", "/assets/logo-3.png"}));
    EXPECT_EQ(readFile(assets / "logo.png"), "placeholder");
    EXPECT_EQ(readFile(assets / "logo-2.png"), "first logo");
    EXPECT_EQ(readFile(assets / "logo-3.png"), "second logo");
}

TEST_F(AssetCopyTest, CreatesTheFolderAndKeepsWhatWasCopiedBeforeAFailure) {
    // The missing file sits in the middle, so this shows both that the first copy is kept and that
    // the third pick is not copied.
    const auto added = add({(outside / "a" / "Logo.PNG").string(), (outside / "missing.png").string(),
                            (outside / "b" / "Logo.PNG").string()});
    EXPECT_EQ(added.references, std::vector<std::string>{"/assets/logo.png"});
    ASSERT_TRUE(added.error);
    EXPECT_NE(added.error->find("missing.png"), std::string::npos) << *added.error;
    EXPECT_EQ(folderEntries(assets), std::vector<std::string>{"logo.png"});
}

TEST_F(AssetCopyTest, NeverWritesThroughALinkOutOfTheRoot) {
    const fs::path elsewhere = home.path() / "elsewhere";
    struct Case {
        const char* name;
        // Builds one link layout; it runs inside the loop, after the folders have been reset.
        std::function<void()> lay;
    };
    const std::vector<Case> cases{
        {"public/assets links out",
         [&] {
             fs::create_directories(product / "public");
             fs::create_directory_symlink(elsewhere, assets);
         }},
        // mkdir of "assets" below this link would make a folder out there.
        {"public links out", [&] { fs::create_directory_symlink(elsewhere, product / "public"); }},
    };
    for (const auto& c : cases) {
        // remove_all deletes a link itself, not what it points to, so elsewhere has to be emptied
        // on its own.
        fs::remove_all(product / "public");
        fs::remove_all(elsewhere);
        fs::create_directories(elsewhere);
        c.lay();

        const auto added = add({(outside / "a" / "Logo.PNG").string()});
        EXPECT_TRUE(added.references.empty()) << c.name;
        ASSERT_TRUE(added.error) << c.name;
        EXPECT_NE(added.error->find("Güvenlik"), std::string::npos) << c.name << ": " << *added.error;
        // An error alone is not enough: not even an empty folder may have appeared behind the
        // link.
        EXPECT_TRUE(folderEntries(elsewhere).empty()) << c.name;
    }
}

TEST_F(AssetCopyTest, APublicFileStopsBeforeAnyCopy) {
    // With a regular file in the place of the public folder, assets cannot be created below it.
    writeFile(product / "public", "not a folder");
    const auto added = add({(outside / "a" / "Logo.PNG").string()});
    EXPECT_TRUE(added.references.empty());
    ASSERT_TRUE(added.error);
    EXPECT_NE(added.error->find("public"), std::string::npos) << *added.error;
}

}  // namespace
}  // namespace lumra::test
