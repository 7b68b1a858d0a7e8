/*
 * Covers how an attempt to install Claude Code is judged and how that judgement reaches the
 * account's state. An installer's text and exit code are classified into a failure kind,
 * installClaudeCode weighs that against a presence check made afterwards, and ClaudeSetup leaves
 * the outcome in the AccountStore it was given. Installer, presence check and clock are passed in
 * as functions, so these tests install nothing and the time is fixed. The last three tests read
 * the store between calls on one setup object, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/account/claude_code_install.h"
#include "app/account/claude_code_version.h"
#include "app/account/claude_setup.h"
#include "app/account/install_failure.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;

// The boundary lies at 2.0.0: 1.99.99 is outdated and 2.0.0 is not. Comparing as text would put
// "10.0.0" before "2.0.0" and call it outdated. Missing parts do no harm ("2.0" passes), a major
// part that is no number counts as outdated, and an absent version does not, since there is
// nothing to update.
TEST(ClaudeCodeVersion, IsComparedNumericallyWithTheMinimum) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases{
        {"2.1.0", false},   {"1.0.128", true}, {"2.0.0", false},  {"10.0.0", false}, {"1.99.99", true},
        {"2.0", false},     {"1", true},       {"x.1.0", true},   {"2.0.0-beta", false}, {std::nullopt, false},
    };
    for (const auto& [version, outdated] : cases)
        EXPECT_EQ(isClaudeCodeOutdated(version), outdated) << version.value_or("(none)");
}

// Phrases are looked for before the exit code is considered: "you are offline" is a network
// failure even with exit code 0, while "exit 0" holds no known phrase and so becomes partial. A
// text with phrases of both kinds, such as the refused connection that ends in "permission
// denied", stays a network failure.
TEST(InstallFailure, NetworkPhrasesComeBeforePermissionPhrasesAndSuccessWithoutAProgramIsPartial) {
    struct Case {
        const char* text;
        int exitCode;
        InstallFailureKind expected;
    };
    // The number curl prints in brackets matters: 6 and 28 are network failures, the latter even
    // with spaces inside the brackets, but 22 means that a server did answer and stays generic. A
    // full or read-only disk is grouped with permissions, and letter case is ignored.
    const std::vector<Case> cases{
        {"npm error getaddrinfo: Temporary failure in name resolution", 1, InstallFailureKind::Network},
        {"curl: (6) Could not resolve host: registry.npmjs.org", 6, InstallFailureKind::Network},
        {"curl: ( 28 ) Operation timed out", 28, InstallFailureKind::Network},
        {"npm ERR! code ECONNRESET\nnpm ERR! network Connection reset by peer", 1, InstallFailureKind::Network},
        {"EACCES: permission denied, mkdir '/usr/lib/node_modules'", 243, InstallFailureKind::Permission},
        {"Access is denied.", 1, InstallFailureKind::Permission},
        {"ENOSPC: no space left on device", 1, InstallFailureKind::Permission},
        {"write failed: read-only file system", 1, InstallFailureKind::Permission},
        {"Operation NOT PERMITTED", 1, InstallFailureKind::Permission},
        {"connection refused while writing: permission denied", 1, InstallFailureKind::Network},
        {"curl: (22) The requested URL returned error: 404", 22, InstallFailureKind::Generic},
        {"unexpected token in JSON", 1, InstallFailureKind::Generic},
        {"exit 0", 0, InstallFailureKind::Partial},
        {"you are offline", 0, InstallFailureKind::Network},
    };
    // Names are compared instead of enum values so that a mismatch prints readable words.
    for (const auto& c : cases)
        EXPECT_EQ(installFailureKindName(classifyInstallFailure(c.text, c.exitCode)), installFailureKindName(c.expected))
            << c.text;
}

// The answer is captured by value because the returned function is called after this one has
// ended. The stop token is ignored, so a cancelled run has to be scripted as an answer.
ClaudeCodeInstaller installerAnswering(Result<InstallerRun> answer) {
    return [answer](std::stop_token) { return answer; };
}

// The version is empty when the tool is absent, so a result that carries "2.1.3" can only have
// taken it from this check.
std::function<ToolPresence()> presence(bool installed) {
    return [installed] { return ToolPresence{installed, installed ? "2.1.3" : ""}; };
}

// The presence check outranks the exit code in both directions: exit 1 with the program found is a
// success, exit 0 without it is a partial failure.
TEST(InstallClaudeCode, TheCheckAfterwardsDecidesAndTheFailureTextPicksTheKind) {
    struct Case {
        const char* name;
        Result<InstallerRun> run;
        bool installedAfterwards;
        InstallResult expected;
    };
    // Fields left out of an expected result keep their defaults, so a success must also come
    // without a failure kind and a cancelled run without one either. In "standard error first" the
    // two streams point to different kinds: standard output alone would give Network, but EACCES
    // on standard error gives Permission.
    const std::vector<Case> cases{
        {"installed although the installer complained", InstallerRun{1, "", "warning", false}, true,
         {.ok = true, .version = "2.1.3"}},
        {"exit 0 and still missing", InstallerRun{0, "added 1 package", "", false}, false,
         {.kind = InstallFailureKind::Partial}},
        {"standard error first", InstallerRun{1, "could not resolve host", "EACCES", false}, false,
         {.kind = InstallFailureKind::Permission}},
        {"standard output when standard error is empty", InstallerRun{1, "could not resolve host", "", false}, false,
         {.kind = InstallFailureKind::Network}},
        {"nothing said", InstallerRun{7, "", "", false}, false, {.kind = InstallFailureKind::Generic}},
        {"installer that cannot run counts as exit 1", Result<InstallerRun>(fail("npm: permission denied")), false,
         {.kind = InstallFailureKind::Permission}},
        {"cancelled", InstallerRun{143, "", "The installation of Claude Code was cancelled.", true}, false,
         {.cancelled = true}},
    };
    for (const auto& c : cases) {
        const auto result = installClaudeCode(installerAnswering(c.run), presence(c.installedAfterwards));
        EXPECT_EQ(result.ok, c.expected.ok) << c.name;
        EXPECT_EQ(result.version, c.expected.version) << c.name;
        EXPECT_EQ(result.kind, c.expected.kind) << c.name;
        EXPECT_EQ(result.cancelled, c.expected.cancelled) << c.name;
    }
}

// The installer is held open until it is cancelled, which gives the test a stable moment at which
// an installation is surely running.
TEST(ClaudeSetup, ReportsARunningInstallationRefusesASecondAndCanBeCancelled) {
    AccountStore account;
    // Atomic because the installing thread sets it while the test thread polls it.
    std::atomic<bool> entered = false;
    // Returns only once a stop is requested through the token, so the test can end only if
    // cancelInstall reaches this very token.
    const ClaudeCodeInstaller waitsForCancel = [&entered](std::stop_token cancel) -> Result<InstallerRun> {
        entered = true;
        while (!cancel.stop_requested()) std::this_thread::sleep_for(5ms);
        return InstallerRun{143, "", "cancelled", true};
    };
    // The fixed clock lets startedAt be compared exactly with 1234.
    ClaudeSetup setup(account, waitsForCancel, presence(false), [] { return std::int64_t{1234}; });

    std::optional<Result<InstallResult>> first;
    // install() blocks until the installer returns, so it needs its own thread. That thread writes
    // the result, and the test reads it only after the join.
    std::jthread installing([&] { first = setup.install(); });
    while (!entered) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(account.get().install, (InstallState{.running = true, .startedAt = 1234}));
    // Called on the test's own thread: a second installation must return an error at once instead
    // of waiting for the first.
    const auto second = setup.install();
    ASSERT_FALSE(second.ok());
    EXPECT_NE(second.error().find("already being installed"), std::string::npos);

    setup.cancelInstall();
    installing.join();
    ASSERT_TRUE(first && first->ok());
    EXPECT_TRUE(first->value().cancelled);
    // A cancelled installation leaves the default state behind, with no failure to show.
    EXPECT_EQ(account.get().install, InstallState{});
}

// One flag, captured by reference, steers both the installer and the presence check. The installer
// exits with 1 both times, so the second success rests on the presence check alone, and it also
// clears the remembered failure.
TEST(ClaudeSetup, AFailedInstallationIsRememberedUntilTheNextOne) {
    AccountStore account;
    bool installed = false;
    ClaudeSetup setup(
        account,
        [&installed](std::stop_token) -> Result<InstallerRun> {
            return InstallerRun{1, "", installed ? "" : "Could not resolve host", false};
        },
        [&installed] { return ToolPresence{installed, installed ? "2.0.1" : ""}; }, [] { return std::int64_t{0}; });

    EXPECT_EQ(setup.install().value().kind, InstallFailureKind::Network);
    EXPECT_EQ(account.get().install.failure, InstallFailureKind::Network);
    installed = true;
    EXPECT_TRUE(setup.install().value().ok);
    EXPECT_EQ(account.get().install, InstallState{});
}

// The check reads the tool afresh on each call through the captured reference. Version 1.0.128 is
// recorded, then 2.1.0 has to erase that record, and an absent tool must not bring one back.
TEST(ClaudeSetup, TheUpdateCheckRecordsOnlyAnOutdatedInstalledVersion) {
    AccountStore account;
    ToolPresence found{true, "1.0.128"};
    ClaudeSetup setup(
        account, [](std::stop_token) -> Result<InstallerRun> { return InstallerRun{}; }, [&found] { return found; },
        [] { return std::int64_t{0}; });
    setup.checkForUpdate();
    EXPECT_EQ(account.get().outdatedClaudeVersion, "1.0.128");
    found = {true, "2.1.0"};
    setup.checkForUpdate();
    EXPECT_EQ(account.get().outdatedClaudeVersion, std::nullopt);
    found = {false, ""};
    setup.checkForUpdate();
    EXPECT_EQ(account.get().outdatedClaudeVersion, std::nullopt);
}

}  // namespace
}  // namespace lumra::app
