#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "platform/app_data_folder.h"
#include "platform/credential_vault.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::platform {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

constexpr const char* kIdentifier = "studio.daxo.lumra";

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// A fresh home whose default data folder is used, and no session bus, so no
// test can reach a real keyring or wait for one.
class VaultTest : public ::testing::Test {
protected:
    fs::path folder() const { return home.path() / ".local" / "share" / kIdentifier; }

    test::TempHome home;
    ScopedEnv dataHome{"XDG_DATA_HOME", std::nullopt};
    ScopedEnv bus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
};

TEST_F(VaultTest, KeepsValuesInPrivateFilesThroughWriteReadErase) {
    // Even with a umask that lets everything through, nothing is ever open to
    // others: the file is created private rather than narrowed afterwards.
    const mode_t oldMask = umask(0);
    CredentialVault vault(kIdentifier, VaultBackend::FilesOnly);
    const auto written = vault.write("lumra.token", "tok-1");
    umask(oldMask);
    ASSERT_TRUE(written.ok()) << written.error();

    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(folder() / "lumra.token"), 0600u);
    EXPECT_EQ(test::readFile(folder() / "lumra.token"), "tok-1");
    EXPECT_EQ(vault.read("lumra.token").value(), "tok-1");
    EXPECT_EQ(vault.read("anthropic.key").value(), std::nullopt);

    ASSERT_TRUE(vault.write("lumra.token", "tok-2").ok());
    EXPECT_EQ(vault.read("lumra.token").value(), "tok-2");
    EXPECT_EQ(test::folderEntries(folder()), std::vector<std::string>{"lumra.token"});  // no temporary file left

    ASSERT_TRUE(vault.erase("lumra.token").ok());
    EXPECT_EQ(vault.read("lumra.token").value(), std::nullopt);
    EXPECT_TRUE(vault.erase("lumra.token").ok());  // erasing nothing succeeds
}

TEST_F(VaultTest, AnInterruptedWriteLeavesTheOldValue) {
    CredentialVault vault(kIdentifier, VaultBackend::FilesOnly);
    ASSERT_TRUE(vault.write("anthropic.key", "old-key").ok());
    // What a crash between writing the temporary file and renaming it leaves.
    std::ofstream(folder() / ".anthropic.key.Xy12Zq") << "half-written";

    EXPECT_EQ(vault.read("anthropic.key").value(), "old-key");
    ASSERT_TRUE(vault.write("anthropic.key", "new-key").ok());
    EXPECT_EQ(vault.read("anthropic.key").value(), "new-key");
    // Erasing takes the leftover along: it may hold a secret too.
    ASSERT_TRUE(vault.erase("anthropic.key").ok());
    EXPECT_TRUE(test::folderEntries(folder()).empty());
}

TEST_F(VaultTest, AFailedWriteKeepsTheValueOutOfTheErrorAndLeavesNoTemporaryFile) {
    CredentialVault vault(kIdentifier, VaultBackend::FilesOnly);
    fs::create_directories(folder() / "lumra.token" / "occupied");  // rename cannot replace it

    const auto written = vault.write("lumra.token", "sk-secret-value");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find("(os error"), std::string::npos) << written.error();
    EXPECT_EQ(written.error().find("sk-secret-value"), std::string::npos);
    EXPECT_EQ(test::folderEntries(folder()), std::vector<std::string>{"lumra.token"});
}

TEST_F(VaultTest, ReadsAFileWrittenByHandAndClosesAnOpenFolder) {
    fs::create_directories(folder());
    fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    std::ofstream(folder() / "lumra.token") << "plain-token\n";

    CredentialVault vault(kIdentifier, VaultBackend::FilesOnly);
    EXPECT_EQ(vault.read("lumra.token").value(), "plain-token\n");
    EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(VaultTest, WithoutASessionKeyringTheAutomaticVaultUsesFiles) {
    // No bus at all, and a bus address that nobody answers at.
    const std::optional<std::string> addresses[] = {std::nullopt, "unix:path=" + (home.path() / "no-bus").string()};
    for (const auto& address : addresses) {
        ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", address);
        CredentialVault vault(kIdentifier);
        ASSERT_TRUE(vault.write("lumra.token", "tok").ok());
        EXPECT_EQ(test::readFile(folder() / "lumra.token"), "tok");
        ASSERT_TRUE(vault.erase("lumra.token").ok());
    }
}

TEST_F(VaultTest, AppDataFolderFollowsTheBaseDirectoryRules) {
    {
        ScopedEnv data("XDG_DATA_HOME", (home.path() / "xdg").string());
        EXPECT_EQ(appDataFolder(kIdentifier).value(), home.path() / "xdg" / kIdentifier);
    }
    {
        ScopedEnv relative("XDG_DATA_HOME", "relative/data");  // invalid, so ignored
        EXPECT_EQ(appDataFolder(kIdentifier).value(), folder());
    }
    ScopedEnv noHome("HOME", std::nullopt);
    const auto none = appDataFolder(kIdentifier);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "no per-user data folder: neither XDG_DATA_HOME nor HOME is set");
    CredentialVault vault(kIdentifier, VaultBackend::FilesOnly);
    EXPECT_EQ(vault.read("lumra.token").error(), none.error());
}

}  // namespace
}  // namespace lumra::platform
