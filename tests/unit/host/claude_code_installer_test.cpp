/*
 * Runs the Claude Code installer against fake npm and node scripts, so nothing is downloaded. The
 * tests write the fakes, call install_claude_code, then read its result and the argument files the
 * fakes left in the home folder. The installer runs npm first, and runs the package's install
 * script with node when npm succeeded but left no working program. A step that fails, times out or
 * is cancelled still gives a result with a code; an error means that a step could not start or
 * that there is no home folder.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "host/process/program_resolver.h"
#include "host/toolchain/claude_code_installer.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ScopedEnv;
using test::TempHome;
using test::writeScript;

// Shell lines that put a working `claude`, or the stub npm leaves when it
// skips install scripts, into ~/.local/bin.
const std::string kPlaceWorkingClaude =
    "mkdir -p \"$HOME/.local/bin\"; printf '#!/bin/sh\\necho \"2.1.347 (Claude Code)\"\\n' > "
    "\"$HOME/.local/bin/claude\"; chmod +x \"$HOME/.local/bin/claude\"";
// The stub exists and is executable but exits with 126, so finding the file does not prove a
// working installation.
const std::string kPlaceStubClaude =
    "mkdir -p \"$HOME/.local/bin\"; printf '#!/bin/sh\\necho \"claude native binary not installed\" >&2; exit 126\\n' "
    "> \"$HOME/.local/bin/claude\"; chmod +x \"$HOME/.local/bin/claude\"";

// Fake npm and node come first on PATH and record their arguments, one a
// line, in the home folder.
class InstallClaudeCode : public ::testing::Test {
protected:
    // The arguments are written before the body runs, so a fake that fails or is stopped has still
    // recorded them. Each run overwrites the record of the one before.
    void fake(const std::string& program, const std::string& body) {
        writeScript(bin / program, "printf '%s\\n' \"$@\" > \"$HOME/" + program + "-args\"\n" + body);
    }
    // A program that never ran has no file and gives an empty list, which is how the tests show
    // that node was not needed.
    std::vector<std::string> recorded(const std::string& program) const {
        std::ifstream in(home.path() / (program + "-args"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string prefix() const { return (home.path() / ".local").string(); }

    TempHome home;
    // The order of these members matters: bin is built from home, and path from bin.
    const fs::path bin = home.path() / "fake-bin";
    // The system folders stay on PATH because the fakes call mkdir, chmod and sleep.
    ScopedEnv path{"PATH", bin.string() + ":/usr/bin:/bin"};
    ProcessRunner runner;
};

TEST_F(InstallClaudeCode, InstallsThePinnedPackageIntoTheUsersPrefix) {
    fake("npm", "echo 'added 2 packages'; " + kPlaceWorkingClaude);
    // Should node run by mistake, its 99 would show up as the result's code.
    fake("node", "exit 99");

    auto result = install_claude_code(runner);
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value().code, 0);
    EXPECT_EQ(result.value().stdoutText, "added 2 packages\n");
    EXPECT_EQ(result.value().stderrText, "");
    EXPECT_EQ(recorded("npm"), (std::vector<std::string>{"install", "--global", "--prefix", prefix(), "--no-audit",
                                                          "--no-fund", "@anthropic-ai/claude-code@2.1.347"}));
    EXPECT_TRUE(recorded("node").empty());
    // Where the installation put it is where programs are looked for last.
    EXPECT_EQ(resolve_program("claude"), prefix() + "/bin/claude");
}

TEST_F(InstallClaudeCode, AnswersWhatTheStepsThatRanReported) {
    struct Case {
        const char* what;
        std::string npm, node;
        int code;
        std::string stdoutText, stderrText;
        bool nodeRuns;
    };
    // The outputs of the steps are joined in the order they ran, and the code is that of the last
    // one. In the second case npm's "added 2 packages" is followed by node's "placed", and the
    // code is node's 0. A failing npm ends the installation before node.
    const Case cases[] = {
        {"npm fails (no network)", "echo 'npm error code ENOTFOUND' >&2; exit 1", "exit 99", 1, "",
         "npm error code ENOTFOUND\n", false},
        {"npm left a stub: the package's install script places the program",
         "echo 'added 2 packages'; echo 'npm warn skipped install scripts' >&2; " + kPlaceStubClaude,
         "echo placed; " + kPlaceWorkingClaude, 0, "added 2 packages\nplaced\n", "npm warn skipped install scripts\n",
         true},
        {"npm left a stub and the install script fails", "echo 'added 2 packages'; " + kPlaceStubClaude,
         "echo 'cannot copy the binary' >&2; exit 4", 4, "added 2 packages\n", "cannot copy the binary\n", true},
        {"npm reports success but placed nothing", "exit 0", "exit 0", 0, "", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A working program left by an earlier case would make the install script look unnecessary
        // in this one.
        fs::remove_all(home.path() / ".local");
        // An old record would count as a run of node in this case; npm's needs no removal because
        // npm runs each time and overwrites it.
        fs::remove(home.path() / "node-args");
        fake("npm", c.npm);
        fake("node", c.node);

        // A version other than the default one shows that the option reaches the package name.
        auto result = install_claude_code(runner, {"9.8.7", 1min});
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().code, c.code);
        EXPECT_EQ(result.value().stdoutText, c.stdoutText);
        EXPECT_EQ(result.value().stderrText, c.stderrText);
        EXPECT_EQ(recorded("npm").back(), "@anthropic-ai/claude-code@9.8.7");
        // With --global, npm keeps packages in lib/node_modules below the prefix.
        const auto script = prefix() + "/lib/node_modules/@anthropic-ai/claude-code/install.cjs";
        EXPECT_EQ(recorded("node"), c.nodeRuns ? std::vector<std::string>{script} : std::vector<std::string>{});
    }
}

TEST_F(InstallClaudeCode, StopsAnInstallationThatOutlivesItsTimeLimit) {
    fake("npm", "echo fetching; sleep 60");
    fake("node", "exit 99");

    auto result = install_claude_code(runner, {"2.1.347", 300ms});
    ASSERT_TRUE(result.ok()) << result.error();
    // 128 plus the signal number is the shell's way to report a program ended by a signal, here
    // 128 + 15 = 143. What npm printed before the stop is kept.
    EXPECT_EQ(result.value().code, 128 + SIGTERM);
    EXPECT_EQ(result.value().stdoutText, "fetching\n");
    EXPECT_EQ(result.value().stderrText,
              "The installation of Claude Code was stopped: it did not finish within 300 ms.\n");
    EXPECT_TRUE(recorded("node").empty());
}

TEST_F(InstallClaudeCode, ACancelledInstallationEndsItsRunningStepAtOnce) {
    fake("npm", "echo fetching; sleep 60");
    fake("node", "exit 99");
    std::stop_source cancel;
    // The pause gives npm time to start. The thread is declared after cancel, so it is joined
    // before cancel is destroyed.
    std::jthread user([&cancel] {
        std::this_thread::sleep_for(200ms);
        cancel.request_stop();
    });

    const auto started = std::chrono::steady_clock::now();
    auto result = install_claude_code(runner, {"2.1.347", 1min, cancel.get_token()});
    ASSERT_TRUE(result.ok()) << result.error();
    // Well below both the 60 seconds of sleep and the limit of one minute, so neither of them can
    // have ended the step.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_TRUE(result.value().cancelled);
    // The two flags keep a cancelled installation apart from one that ran out of time.
    EXPECT_FALSE(result.value().timedOut);
    EXPECT_NE(result.value().code, 0);
    EXPECT_EQ(result.value().stderrText, "The installation of Claude Code was cancelled.\n");
    EXPECT_TRUE(recorded("node").empty());
}

TEST_F(InstallClaudeCode, FailsOnlyWhenItCannotStart) {
    {
        ScopedEnv bare("PATH", bin.string());  // no npm anywhere
        auto result = install_claude_code(runner);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
    }
    fake("npm", "exit 0");
    {
        // npm exits with 0 and places nothing, so the installer goes on to node; that it cannot
        // start is an error although npm ran.
        ScopedEnv bare("PATH", bin.string());  // npm works, node is missing
        auto result = install_claude_code(runner);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
    }
    // PATH is back to the fixture's value here, so the missing home folder is what fails, not a
    // missing program.
    ScopedEnv noHome("HOME", std::nullopt);
    auto result = install_claude_code(runner);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "Claude Code cannot be installed: neither HOME nor USERPROFILE names a home folder.");
}

}  // namespace
}  // namespace lumra::host
