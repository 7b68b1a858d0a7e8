/*
 * Builds small product folders under a temporary home, packs them with writeSourceArchive and
 * reads the zip back with libzip, so that the entries can be compared with the files meant to go
 * in. Packing is checked for the choice of files, for links and for a second run over the first
 * archive, and a refused folder must keep the entries it had. The archive name and the
 * signing-secret rule are checked on plain strings, with no files behind them.
 */
#include "app/publish/source_archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/publish/signing_secret.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

class SourceArchive : public ::testing::Test {
protected:
    fs::path product() const { return home_.path() / "shop"; }

    // Missing parent folders are created, so a row can name a nested path directly. An existing
    // file is truncated, which is how src/App.tsx gets new content before the second export.
    void write(const fs::path& path, const std::string& content) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // Every entry of the archive at `path` with its content, read back with
    // libzip.
    static std::map<std::string, std::string> entries(const fs::path& path) {
        int error = 0;
        // ZIP_CHECKCONS adds libzip's stricter consistency checks, so a damaged archive already
        // fails to open. The expectation after it does not end the function, hence the separate
        // return on null.
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        EXPECT_NE(archive, nullptr) << "libzip error " << error;
        std::map<std::string, std::string> read;
        if (!archive) return read;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            zip_stat_t stat;
            zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
            EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE) << stat.name;
            std::string content(stat.size, '\0');
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            // stat.size is the uncompressed size, so a short read or the -1 of a failed one shows
            // up as a mismatch.
            EXPECT_EQ(zip_fread(file, content.data(), stat.size), static_cast<zip_int64_t>(stat.size));
            zip_fclose(file);
            read[stat.name] = content;
        }
        zip_close(archive);
        return read;
    }

    TempHome home_;
};

TEST_F(SourceArchive, PacksTheSourceAndLeavesOutBuildOutputSecretsAndEarlierExports) {
    struct Row {
        std::string path;
        bool kept;
    };
    // Near misses stand on both sides: src/env.ts stays while .env goes, and
    // android/debug.keystore stays while release.p12 goes. The upper-case LUMRA-VERI row shows
    // that letter case does not matter there, and src/deep/build that a build folder is left out
    // at any depth tried here.
    const std::vector<Row> rows{
        {"index.html", true},
        {"src/App.tsx", true},
        {"src/deep/more/util.ts", true},
        {"android/debug.keystore", true},
        {"src/env.ts", true},
        {"shop-kaynak.zip", false},
        {"old/other-kaynak.zip", false},
        {"lumra-veri-2025-03-07-1430.json", false},
        {"LUMRA-VERI-copy.JSON", false},
        {"src/deep/build/bundle.js", false},
        {"node_modules/lib/index.js", false},
        {"android/app/.git/HEAD", false},
        {"lumra-signing/upload.jks", false},
        {"lumra-signing/passwords.txt", false},
        {"android/key.properties", false},
        {"release.p12", false},
        {".env", false},
        {".env.local", false},
        {"server/.env.production", false},
    };
    std::map<std::string, std::string> expected;
    for (const auto& row : rows) {
        const std::string content = "content of " + row.path;
        write(product() / row.path, content);
        // Only kept rows are expected, and the whole maps are compared later, so a file packed by
        // mistake fails the test just like a missing one.
        if (row.kept) expected[row.path] = content;
    }
    // Links are never followed, neither to a file nor into a folder outside.
    write(home_.path() / "outside/secret.txt", "not the product's");
    // Neither link has an entry in the expected map, so following one would show up as an extra
    // file.
    fs::create_directory_symlink(home_.path() / "outside", product() / "src/linked");
    fs::create_symlink(home_.path() / "outside/secret.txt", product() / "secret.txt");

    const auto archive = app::writeSourceArchive(product().string());
    ASSERT_TRUE(archive) << archive.error();
    EXPECT_EQ(archive.value(), product() / "shop-kaynak.zip");
    EXPECT_EQ(entries(archive.value()), expected);

    // A second archive replaces the first and leaves no temporary file.
    write(product() / "src/App.tsx", "changed");
    expected["src/App.tsx"] = "changed";
    // The first shop-kaynak.zip now lies inside the folder being packed. The unchanged set of
    // expected names proves that it does not end up in its successor.
    ASSERT_TRUE(app::writeSourceArchive(product().string()));
    EXPECT_EQ(entries(archive.value()), expected);
    for (const auto& name : folderEntries(product()))
        EXPECT_TRUE(name == "shop-kaynak.zip" || !name.ends_with("-kaynak.zip")) << name;
}

TEST_F(SourceArchive, LimitsFailBeforeAnythingIsWritten) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> fill;
        std::string code;
    };
    const std::vector<Row> rows{
        {"nothing to pack", [this](const fs::path& folder) { write(folder / "dist/index.html", "x"); },
         "source-empty"},
        {"5001 files",
         [this](const fs::path& folder) {
             // The loop includes 5000, which makes 5001 empty files, so their number and not their
             // size is what gets refused.
             for (int i = 0; i <= 5000; ++i) write(folder / ("f" + std::to_string(i)), "");
         },
         "too-many-files"},
        {"one byte over 100 MiB",
         [this](const fs::path& folder) {
             write(folder / "a.txt", "a");
             write(folder / "big.bin", "");
             // Growing the file avoids writing the data out: 100 * 1024 * 1024 is 104857600 bytes,
             // and the one byte in a.txt makes the total 104857601.
             fs::resize_file(folder / "big.bin", 100ull * 1024 * 1024);
         },
         "too-large"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = home_.path() / row.name;
        row.fill(folder);
        // Taken after the folder is filled, so the comparison at the end sees only what the export
        // itself adds or removes.
        const auto before = folderEntries(folder);
        const auto archive = app::writeSourceArchive(folder.string());
        ASSERT_FALSE(archive);
        EXPECT_EQ(archive.error(), row.code);
        EXPECT_EQ(folderEntries(folder), before);
    }
}

TEST(SourceArchiveName, IsTheFolderNameOrADefault) {
    EXPECT_EQ(app::sourceArchiveName("/home/ada/LumraProjects/my-shop"), "my-shop-kaynak.zip");
    // The trailing slash leaves the path without a last component, so there is no folder name to
    // use and the default takes its place.
    EXPECT_EQ(app::sourceArchiveName("/home/ada/LumraProjects/"), "lumra-proje-kaynak.zip");
}

TEST(SigningSecretPath, MatchesKeysAndTheirPasswordsOnly) {
    // A lumra-signing folder marks what lies in it as secret at any depth and in any letter case,
    // yet debug.keystore stays exempt even there. The last rows only resemble secrets:
    // lumra-signing-notes.md shares a prefix with the folder, and src/jks.ts has the extension's
    // letters as its name.
    const std::vector<std::pair<std::string, bool>> rows{
        {"lumra-signing/upload-keystore.jks", true},
        {"Lumra-Signing/notes.txt", true},
        {"apps/lumra-signing/x", true},
        {"keystore.json", true},
        {"android/key.properties", true},
        {"android/app/release.KEYSTORE", true},
        {"certs/ios.p12", true},
        {"certs/win.pfx", true},
        {"upload.jks", true},
        {"android/debug.keystore", false},
        {"lumra-signing/debug.keystore", false},
        {"android/Debug.Keystore", false},
        {"lumra-signing-notes.md", false},
        {"docs/key.properties.md", false},
        {"src/jks.ts", false},
    };
    for (const auto& [path, secret] : rows) EXPECT_EQ(app::isSigningSecretPath(path), secret) << path;
}

}  // namespace
}  // namespace lumra::test
