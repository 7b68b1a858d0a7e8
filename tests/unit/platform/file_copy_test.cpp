/*
 * Copies real files into a product folder through copyFileInto and checks what ends up on disk.
 * The fixture builds a product folder, a folder outside it, a source file and a victim file. The
 * tests open the product as a FolderHandle and name the target relative to that handle. Two of
 * them change the tree after the handle was opened, so they show that the handle, not the path,
 * decides where the bytes land.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/file_copy.h"
#include "platform/folder_handle.h"
#include "support/temp_home.h"

namespace lumra::platform {
namespace {

namespace fs = std::filesystem;

// A product folder and, beside it, a folder that no copy may ever reach.
class FileCopyTest : public ::testing::Test {
protected:
    FileCopyTest() {
        fs::create_directories(product);
        fs::create_directories(outside);
        // Both streams are temporaries, closed at the end of their statement, so the content is on
        // disk before a test reads it.
        std::ofstream(source, std::ios::binary) << "picture-bytes";
        std::ofstream(victim) << "precious";
    }

    FolderHandle openProduct() {
        auto handle = FolderHandle::openWithoutLinks(product);
        EXPECT_TRUE(handle.ok()) << handle.error();
        return std::move(handle).value();
    }

    // Must stay the first member: the paths below are built from it in declaration order.
    test::TempHome home;
    fs::path product = home.path() / "LumraProjects" / "urun";
    fs::path outside = home.path() / "outside";
    fs::path source = home.path() / "picked.png";
    fs::path victim = outside / "victim.txt";
};

TEST_F(FileCopyTest, ReplacesALinkPlantedAfterTheCheckInsteadOfFollowingIt) {
    const auto folder = openProduct();
    // Planted between the caller's check and the copy: a live link and a
    // dangling one, both pointing outside.
    fs::create_symlink(victim, product / "logo.png");
    fs::create_symlink(outside / "new.txt", product / "icon.png");

    ASSERT_TRUE(copyFileInto(source.string(), folder, "logo.png").ok());
    ASSERT_TRUE(copyFileInto(source.string(), folder, "icon.png").ok());

    EXPECT_EQ(test::readFile(victim), "precious");
    // Writing through the dangling link would have created this file, so its absence shows that
    // the link was not followed.
    EXPECT_FALSE(fs::exists(outside / "new.txt"));
    for (const char* name : {"logo.png", "icon.png"}) {
        // symlink_status does not follow links. A link left in place would report its own type
        // here, while reading the content alone would look right through it.
        EXPECT_EQ(fs::symlink_status(product / name).type(), fs::file_type::regular) << name;
        EXPECT_EQ(test::readFile(product / name), "picture-bytes");
    }
}

TEST_F(FileCopyTest, AFolderOpenedWithoutLinksStaysTheCheckedOne) {
    fs::create_symlink(outside, home.path() / "LumraProjects" / "link");
    const auto viaLink = FolderHandle::openWithoutLinks(home.path() / "LumraProjects" / "link");
    ASSERT_FALSE(viaLink.ok());
    EXPECT_NE(viaLink.error().find("(os error"), std::string::npos) << viaLink.error();

    const auto folder = openProduct();
    // The product's path now leads outside; the handle still means the folder
    // that was checked.
    fs::rename(product, home.path() / "LumraProjects" / "moved");
    fs::create_symlink(outside, product);
    // A copy that resolved the product's path again would now land in the outside folder.
    ASSERT_TRUE(copyFileInto(source.string(), folder, "a.png").ok());
    EXPECT_FALSE(fs::exists(outside / "a.png"));
    EXPECT_EQ(test::readFile(home.path() / "LumraProjects" / "moved" / "a.png"), "picture-bytes");
}

TEST_F(FileCopyTest, ReplacesContentAndKeepsPermissionsAndModificationTime) {
    // The old text has 43 characters and the new one 13, so writing over it without cutting it off
    // would leave 30 old ones behind.
    std::ofstream(product / "old.png") << "old content that is longer than the new one";
    fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A day back, so a copy stamped with the current time cannot match by chance.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(source, stamp);

    ASSERT_TRUE(copyFileInto(source.string(), openProduct(), "old.png").ok());
    EXPECT_EQ(test::readFile(product / "old.png"), "picture-bytes");
    EXPECT_EQ(fs::status(product / "old.png").permissions(), fs::status(source).permissions());
    EXPECT_EQ(fs::last_write_time(product / "old.png"), stamp);
    // The exact listing also shows that no temporary file stayed beside the target.
    EXPECT_EQ(test::folderEntries(product), std::vector<std::string>{"old.png"});
}

TEST_F(FileCopyTest, FailuresLeaveTheTargetAsItWasAndNoTemporaryFile) {
    // The inner folder lets the last check see that the existing folder kept its content.
    fs::create_directories(product / "taken" / "inner");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo((home.path() / "pipe").c_str(), 0600), 0);
    const auto folder = openProduct();

    struct Case {
        std::string source, name, error;
    };
    // The last two names are refused for their form. No folder "sub" exists, yet the expected
    // error is 22 and not 2, so the name is not simply looked up.
    const Case cases[] = {
        {(home.path() / "missing.png").string(), "a.png", "No such file or directory (os error 2)"},
        {home.path().string(), "a.png", "Is a directory (os error 21)"},
        {(home.path() / "pipe").string(), "a.png", "the source is not a regular file"},  // must not block
        {source.string(), "taken", "Is a directory (os error 21)"},
        {source.string(), "..", "Invalid argument (os error 22)"},
        {source.string(), "sub/a.png", "Invalid argument (os error 22)"},
    };
    for (const auto& c : cases) {
        const auto copied = copyFileInto(c.source, folder, c.name);
        ASSERT_FALSE(copied.ok()) << c.source << " -> " << c.name;
        EXPECT_EQ(copied.error(), c.error);
    }
    EXPECT_EQ(test::folderEntries(product), std::vector<std::string>{"taken"});
    EXPECT_EQ(test::folderEntries(product / "taken"), std::vector<std::string>{"inner"});
}

}  // namespace
}  // namespace lumra::platform
