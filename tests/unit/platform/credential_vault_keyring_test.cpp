// The credential vault against a real Secret Service: gnome-keyring-daemon on
// the private session bus that support/private_session.sh runs this program
// on. Each test starts its own daemon, whose login keyring is unlocked with a
// known password and whose files all stay in the test's home.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <libsecret/secret.h>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/child_process.h"
#include "platform/credential_vault.h"
#include "platform/posix/session_keyring.h"
#include "platform/search_path.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ScopedEnv;

constexpr const char* kIdentifier = "studio.daxo.lumra";
constexpr const char* kPassword = "keyring-test-password";
constexpr auto kDaemonStartLimit = 20s;

// The program's path on PATH, or its bare name, which then fails to launch
// with the system's "not found".
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    return findOnSearchPath(name, path ? path : "").value_or(name);
}

// True when the session bus is the one private_session.sh started. These
// tests start and stop a keyring daemon, which must never happen on the
// desktop session's own bus.
bool onPrivateBus() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const char* privateBus = std::getenv("LUMRA_TEST_PRIVATE_BUS");
    return bus && privateBus && *bus && std::string(bus) == privateBus;
}

std::string readAll(PipeEnd pipe) {
    std::string text;
    char buffer[4096];
    for (std::ptrdiff_t n; (n = pipe.read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

class KeyringVaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(onPrivateBus()) << "run this program through tests/unit/support/private_session.sh";
        ASSERT_NO_FATAL_FAILURE(startDaemon());
    }

    void TearDown() override {
        // libsecret keeps one connection to the service per process, tied to
        // the daemon it first reached; the next test starts a daemon of its own.
        secret_service_disconnect();
        stopDaemon();
    }

    fs::path folder() const { return home.path() / "data" / kIdentifier; }

    // What a session without a keyring left behind.
    void writePlainFile(const std::string& name, const std::string& value) {
        CredentialVault files(kIdentifier, VaultBackend::FilesOnly);
        ASSERT_TRUE(files.write(name, value).ok());
    }

    void stopDaemon() {
        if (!daemon_) return;
        daemon_->endTree(500ms);
        daemon_->waitForEnd();
        daemon_.reset();
    }

    test::TempHome home;
    ScopedEnv dataHome{"XDG_DATA_HOME", (home.path() / "data").string()};

private:
    void startDaemon() {
        const fs::path runtime = home.path() / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        // Its control socket and caches go to the test's home too.
        auto launched = ChildProcess::launch({findProgram("gnome-keyring-daemon"),
                                              {"--foreground", "--components=secrets", "--unlock"},
                                              {},
                                              {{"XDG_RUNTIME_DIR", runtime.string()},
                                               {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                                               {"XDG_CACHE_HOME", (home.path() / "cache").string()}},
                                              true});
        ASSERT_TRUE(launched.ok()) << "gnome-keyring-daemon (tools/setup.sh installs it): " << launched.error();
        daemon_ = std::move(launched).value();
        {
            // --unlock reads the login keyring's password up to the end of
            // the input, and creates the keyring with it on the first start.
            PipeEnd input = daemon_->takeStdin();
            ASSERT_TRUE(input.writeAll(kPassword));
        }

        // Ready once a value can be stored: the service is on the bus, and
        // its default collection exists and is unlocked.
        const auto deadline = std::chrono::steady_clock::now() + kDaemonStartLimit;
        while (true) {
            if (auto keyring = SessionKeyring::connect(kIdentifier)) {
                if (keyring->store("probe", "ready").ok() && keyring->clear("probe").ok()) return;
                secret_service_disconnect();
            }
            if (std::chrono::steady_clock::now() > deadline) {
                PipeEnd errors = daemon_->takeStderr();
                stopDaemon();
                FAIL() << "gnome-keyring-daemon served no secrets within 20 s: " << readAll(std::move(errors));
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    std::shared_ptr<ChildProcess> daemon_;
};

TEST_F(KeyringVaultTest, KeepsValuesInTheKeyringAndReadsItBeforeAnyFile) {
    {
        CredentialVault vault(kIdentifier);
        ASSERT_TRUE(vault.write("lumra.token", "tok-1").ok());
    }
    EXPECT_TRUE(test::folderEntries(folder()).empty());

    CredentialVault vault(kIdentifier);
    EXPECT_EQ(vault.read("lumra.token").value(), "tok-1");
    // A stale plain copy beside the keyring's value is not what counts.
    ASSERT_NO_FATAL_FAILURE(writePlainFile("lumra.token", "stale"));
    EXPECT_EQ(vault.read("lumra.token").value(), "tok-1");
    EXPECT_EQ(vault.read("anthropic.key").value(), std::nullopt);
}

TEST_F(KeyringVaultTest, AKeyringWriteRemovesThePlainFileOfASessionWithoutOne) {
    ASSERT_NO_FATAL_FAILURE(writePlainFile("anthropic.key", "sk-from-file"));

    CredentialVault vault(kIdentifier);
    EXPECT_EQ(vault.read("anthropic.key").value(), "sk-from-file");  // readable until replaced
    ASSERT_TRUE(vault.write("anthropic.key", "sk-in-keyring").ok());
    EXPECT_TRUE(test::folderEntries(folder()).empty());
    EXPECT_EQ(vault.read("anthropic.key").value(), "sk-in-keyring");
}

TEST_F(KeyringVaultTest, EraseClearsTheKeyringAndThePlainFile) {
    CredentialVault vault(kIdentifier);
    ASSERT_TRUE(vault.write("lumra.token", "tok-1").ok());
    ASSERT_NO_FATAL_FAILURE(writePlainFile("lumra.token", "stale"));

    ASSERT_TRUE(vault.erase("lumra.token").ok());
    EXPECT_TRUE(test::folderEntries(folder()).empty());
    EXPECT_EQ(CredentialVault(kIdentifier).read("lumra.token").value(), std::nullopt);
    EXPECT_TRUE(vault.erase("lumra.token").ok());  // erasing nothing succeeds
}

// How a keyring that the vault is using can stop working.
enum class Breakage { DaemonGone, CollectionLocked };

class KeyringFailureTest : public KeyringVaultTest, public ::testing::WithParamInterface<Breakage> {
protected:
    void breakKeyring() {
        if (GetParam() == Breakage::DaemonGone) {
            stopDaemon();
            return;
        }
        // Locks the login collection (the default one, which --unlock made).
        // Nothing on the private bus can ask for its password again.
        auto locker = ChildProcess::launch(
            {findProgram("dbus-send"),
             {"--session", "--print-reply", "--reply-timeout=10000", "--dest=org.freedesktop.secrets",
              "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
              "array:objpath:/org/freedesktop/secrets/collection/login"},
             {},
             {},
             false});
        ASSERT_TRUE(locker.ok()) << "dbus-send: " << locker.error();
        const std::string errors = readAll(locker.value()->takeStderr());
        ASSERT_EQ(locker.value()->waitForEnd(), 0) << errors;
    }
};

TEST_P(KeyringFailureTest, AKeyringErrorNeverFallsBackToAPlainFile) {
    CredentialVault vault(kIdentifier);
    ASSERT_TRUE(vault.write("lumra.token", "tok-1").ok());  // the vault has found the keyring
    ASSERT_NO_FATAL_FAILURE(breakKeyring());

    for (const char* name : {"lumra.token", "anthropic.key"}) {
        const auto written = vault.write(name, "sk-secret-value");
        ASSERT_FALSE(written.ok()) << name;
        EXPECT_EQ(written.error().find("sk-secret-value"), std::string::npos) << written.error();
    }
    EXPECT_TRUE(test::folderEntries(folder()).empty());
}

std::string breakageName(const ::testing::TestParamInfo<Breakage>& breakage) {
    return breakage.param == Breakage::DaemonGone ? "DaemonGone" : "CollectionLocked";
}

INSTANTIATE_TEST_SUITE_P(Keyring, KeyringFailureTest,
                         ::testing::Values(Breakage::DaemonGone, Breakage::CollectionLocked), breakageName);

}  // namespace
}  // namespace lumra::platform
