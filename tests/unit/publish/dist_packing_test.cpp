/*
 * Builds small output folders on disk, packs them and compares the sorted entries or the error
 * code. An entry holds the path relative to the dist folder, with forward slashes, and the content
 * as Base64. The file count and the total size are checked before the index is looked for, and the
 * sizes come from the file system before any content is read. That lets the tests use sparse files
 * far larger than what could be loaded.
 */
#include "app/publish/dist_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

class DistPacking : public ::testing::Test {
protected:
    fs::path dist() const { return folder_.path() / "dist"; }

    // Creates the dist folder along with the parents, so a test that never writes has none. Binary
    // mode keeps the bytes as given on platforms that would translate line ends.
    void write(const std::string& relative, const std::string& content) const {
        const fs::path path = dist() / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // A file that claims `size` bytes without any of them being written.
    void sparse(const fs::path& path, std::uintmax_t size) const {
        fs::create_directories(path.parent_path());
        // resize_file needs an existing file, and the temporary stream is closed again at the end
        // of this statement.
        std::ofstream{path};
        fs::resize_file(path, size);
    }

    // packDist takes the folder that contains dist, not dist itself.
    Result<std::vector<app::UploadEntry>> pack() const { return app::packDist(folder_.path()); }

    TempHome folder_;
};

TEST_F(DistPacking, EveryFileOfEverySubfolderSortedByPath) {
    write("index.html", "<html></html>");
    // The length is given because the content ends in a zero byte, at which a plain C string would
    // stop after eight bytes.
    write("assets/img/logo.png", std::string("\x89PNG\r\n\x1a\n\x00", 9));
    write("assets/app.js", "go");
    write("b.txt", "");
    const auto packed = pack();
    ASSERT_TRUE(packed) << packed.error();
    // The empty file stays in the list with empty content instead of being skipped.
    const std::vector<app::UploadEntry> expected{
        {"assets/app.js", "Z28="},
        {"assets/img/logo.png", "iVBORw0KGgoA"},
        {"b.txt", ""},
        {"index.html", "PGh0bWw+PC9odG1sPg=="},
    };
    EXPECT_EQ(packed.value(), expected);
}

TEST_F(DistPacking, LinksAreNeverFollowed) {
    write("index.html", "hi");
    // Followed, either link would add a file, and the huge one would fail the
    // size limit.
    const fs::path outside = folder_.path() / "outside";
    sparse(outside / "huge.bin", 64ull << 30);
    std::ofstream(outside / "secret.txt") << "secret";
    fs::create_symlink(outside / "secret.txt", dist() / "secret.txt");
    fs::create_symlink(outside / "huge.bin", dist() / "huge.bin");
    // The folder link sits one level down, so it is met while walking a subfolder and not at the
    // top.
    fs::create_directories(dist() / "assets");
    fs::create_directory_symlink(outside, dist() / "assets" / "outside");
    const auto packed = pack();
    ASSERT_TRUE(packed) << packed.error();
    EXPECT_EQ(packed.value(), (std::vector<app::UploadEntry>{{"index.html", "aGk="}}));
}

TEST_F(DistPacking, NoDistOrAnEmptyOneIsEmpty) {
    EXPECT_EQ(pack().error(), "dist-empty");
    // Folders without files count as nothing, however deep they are.
    fs::create_directories(dist() / "assets" / "img");
    EXPECT_EQ(pack().error(), "dist-empty");
}

// Neither file serves as the index: one lies in a subfolder, the other differs in case.
TEST_F(DistPacking, TheIndexMustBeAtTheTop) {
    write("app/index.html", "<html></html>");
    write("Index.HTML", "<html></html>");
    EXPECT_EQ(pack().error(), "no-index");
}

// With 2001 files and no index both rules are broken, and the count is the one reported.
TEST_F(DistPacking, FileCountIsCheckedBeforeTheIndex) {
    fs::create_directories(dist() / "a");
    for (int i = 0; i < 2001; ++i) std::ofstream(dist() / "a" / (std::to_string(i) + ".txt"));
    EXPECT_EQ(pack().error(), "too-many-files");
    // One file goes, the index comes and another file goes: 2001 - 1 + 1 - 1 = 2000, the highest
    // count allowed, with the index included.
    fs::remove(dist() / "a" / "0.txt");
    write("index.html", "");
    fs::remove(dist() / "a" / "1.txt");
    const auto packed = pack();
    ASSERT_TRUE(packed) << packed.error();
    EXPECT_EQ(packed.value().size(), 2000u);
}

TEST_F(DistPacking, SizeIsCheckedFromTheSizesAsBase64CountsThem) {
    // 52 428 799 bytes are below 50 MiB, but as Base64 they decode to
    // 52 428 801: too large, and found before the missing index.
    sparse(dist() / "video.mp4", 52'428'799);
    // Base64 works in groups of three bytes: 17 476 266 full groups leave one byte over, and that
    // byte is counted as a whole group.
    EXPECT_EQ(pack().error(), "too-large");
    fs::resize_file(dist() / "video.mp4", 50ull * 1024 * 1024 + 1);
    EXPECT_EQ(pack().error(), "too-large");
    // Reading this one would take minutes and more memory than the machine
    // has, so an answer shows nothing was read.
    write("index.html", "");
    fs::resize_file(dist() / "video.mp4", 64ull << 30);
    EXPECT_EQ(pack().error(), "too-large");
}

// Both files fit on their own; together they are three bytes over 50 MiB.
TEST_F(DistPacking, SizesOfAllFilesAddUp) {
    write("index.html", "");
    sparse(dist() / "a.bin", 30ull * 1024 * 1024);
    sparse(dist() / "b.bin", 20ull * 1024 * 1024 + 3);
    EXPECT_EQ(pack().error(), "too-large");
}

}  // namespace
}  // namespace lumra::test
