#include "app/github/github_push.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "app/github/github_errors.h"
#include "app/publish/base64.h"
#include "github_standin.h"
#include "host/process/app_processes.h"
#include "host/process/process_runner.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kToken = "ghp_standinTOKEN1234567890";

// Makes the parent folders first, because an ofstream does not. An existing file is replaced,
// which is how main.js changes between two exports. The temporary stream closes at the end of its
// statement, so the content is on disk before git reads it.
void write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// What a shell command prints; the test's paths hold no characters a shell
// would read differently.
std::string shell(const std::string& command) {
    // Collects standard output only and drops the exit status, so callers judge a command by its
    // text alone.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Splits at newlines and leaves out empty lines, so "a\n\nb" gives a and b. For a last line
// without a newline find returns npos, which min turns into the text's size. As a set, the result
// compares equal whatever order git lists the files in.
std::set<std::string> lines(const std::string& text) {
    std::set<std::string> found;
    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        if (end > start) found.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

class GitHubPush : public ::testing::Test {
protected:
    GitHubPush() {
        standIn.setToken(kToken);
        write(product / "package.json", "{\"name\":\"kafe\"}\n");
        write(product / "src/main.js", "console.log('menu');\n");
        // From here on come files that git must not pick up by itself: keys, passwords,
        // environment values and installed packages.
        write(product / "lumra-signing/upload-keystore.jks", "KEY");
        write(product / "lumra-signing/passwords.txt", "secret");
        write(product / "android/key.properties", "storePassword=secret\n");
        write(product / "android/debug.keystore", "DEBUG");
        write(product / ".env", "SUPABASE_KEY=x\n");
        write(product / "node_modules/x/index.js", "module.exports = 1;\n");
    }

    app::GitHubSettings settings() const { return {standIn.origin(), standIn.origin(), "export@example.test"}; }

    // Runs the whole export, from creating the repository to the upload. Steps are appended and
    // not cleared between calls. The empty last argument is a stop token that can never be
    // triggered.
    Result<std::string> exportAs(const std::string& name, const std::string& token = kToken) {
        return app::exportToGitHub(http, processes, settings(), product, token, name,
                                   [this](app::PushStep step) { steps.push_back(step); }, {});
    }

    // Reads the bare repository directly, without the server. When main does not exist, git's
    // complaint goes to the discarded error output and the set is empty, so a push that never
    // landed reads as no files.
    std::set<std::string> filesOnMain(const std::string& name) const {
        return lines(shell("git --git-dir=" + standIn.bareRepository(name).string() +
                           " ls-tree -r --name-only main 2>/dev/null"));
    }

    // Declared before product, whose initializer uses it. In the same way runner has to come
    // before processes, because members are built in the order they are declared.
    TempHome home;
    fs::path product = home.projectsRoot() / "kafe-menu";
    fakes::GitHubStandIn standIn;
    app::HttpClient http;
    host::ProcessRunner runner;
    app::HostProcesses processes = host::appProcesses(runner);
    std::vector<app::PushStep> steps;
};

// The debug keystore matches the .gitignore's "*.keystore", so only one the
// product already tracked reaches the repository: it is no signing key and
// must neither be untracked nor block the push. A key staged but never
// committed leaves the index and stays in the folder.
TEST_F(GitHubPush, PushesTheCodeWithoutSigningKeysAndAgainIntoTheSameRepository) {
    // The -c options give git an author for these commits, so the result does not depend on the
    // machine's configuration. Each command after && is a new git call and needs the whole prefix
    // again.
    const auto git = "git -C " + product.string() + " -c user.email=a@b.test -c user.name=A ";
    ASSERT_EQ(std::system((git + "init -q && " + git + "add -f android/debug.keystore && " + git +
                           "commit -q -m debug && " + git + "add -f android/key.properties")
                              .c_str()),
              0);

    const auto pushed = exportAs("kafe-menu");
    ASSERT_TRUE(pushed.ok()) << pushed.error();
    EXPECT_EQ(pushed.value(), standIn.origin() + "/octo-user/kafe-menu");
    // Comparing the whole vector catches a repeated or missing step as well as a wrong order. It
    // has to happen before the second export, which appends to the same vector.
    EXPECT_EQ(steps, (std::vector{app::PushStep::CreatingRepository, app::PushStep::PreparingCommit,
                                  app::PushStep::CheckingSecrets, app::PushStep::Uploading}));
    // Of the eight files the fixture wrote three arrive, together with the .gitignore the export
    // added.
    EXPECT_EQ(filesOnMain("kafe-menu"),
              (std::set<std::string>{".gitignore", "android/debug.keystore", "package.json", "src/main.js"}));

    EXPECT_TRUE(fs::exists(product / "android/key.properties"));
    const auto config = readFile(product / ".git/config");
    // HTTP Basic credentials carry a token as the base64 of "user:token", so the config is
    // searched for that form as well as for the plain token.
    EXPECT_EQ(config.find(kToken), std::string::npos);
    EXPECT_EQ(config.find(app::base64Encoded(std::string("x-access-token:") + kToken)), std::string::npos);
    EXPECT_EQ(shell("git -C " + product.string() + " remote get-url origin"),
              standIn.origin() + "/octo-user/kafe-menu.git\n");

    write(product / "src/main.js", "console.log('menu v2');\n");
    const auto again = exportAs("kafe-menu");
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(shell("git --git-dir=" + standIn.bareRepository("kafe-menu").string() + " show main:src/main.js"),
              "console.log('menu v2');\n");
    const auto requests = standIn.requests();
    // The first export creates the repository without looking it up. The second finds the name
    // taken and asks for the existing one, so exactly one lookup shows that it was reused.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET /repos/octo-user/kafe-menu"), 1);
}

TEST_F(GitHubPush, TheTokenIsOnNoCommandLineWhileGitPushes) {
    // Set before the export starts, otherwise a quick push could be over before the processes are
    // listed.
    standIn.holdPushes();
    // A placeholder until the thread assigns the real result. It is read only after join, which
    // makes the thread's write visible here.
    Result<std::string> pushed = fail("not run");
    std::jthread push([&] { pushed = exportAs("kafe-menu"); });
    // The limit turns a push that never reaches the server into a failed assertion instead of an
    // endless wait.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (standIn.pushesHeld() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(standIn.pushesHeld(), 1);

    std::vector<std::string> showing;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        // The arguments in cmdline are separated by zero bytes. A std::string keeps them and find
        // searches past them, so the token is found in whichever argument it stands.
        const auto commandLine = readFile(entry.path() / "cmdline");
        if (commandLine.find(kToken) != std::string::npos) showing.push_back(commandLine);
    }
    // The push has to be released before join, since the export cannot finish while the server
    // holds it.
    standIn.releasePushes();
    push.join();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(showing.empty()) << showing.front();
    EXPECT_TRUE(pushed.ok()) << pushed.error();
}

TEST_F(GitHubPush, AStopEndsTheUploadUnderWay) {
    standIn.holdPushes();
    std::stop_source stop;
    Result<std::string> pushed = fail("not run");
    std::jthread push([&] {
        pushed = app::exportToGitHub(http, processes, settings(), product, kToken, "kafe-menu", [](app::PushStep) {},
                                     stop.get_token());
    });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (standIn.pushesHeld() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
    ASSERT_EQ(standIn.pushesHeld(), 1);

    // The stop comes while the server still holds the push, and join comes before the release. The
    // export can therefore end only because of the stop, not because the server answered.
    stop.request_stop();
    push.join();
    standIn.releasePushes();
    ASSERT_FALSE(pushed.ok());
    // A stopped upload reports the same code as a push that failed.
    EXPECT_EQ(pushed.error(), app::kGitHubPushFailed);
}

// A refused token must not reach a prompt or a credential helper: either
// would wait for a person or keep the token.
TEST_F(GitHubPush, ARefusedTokenFailsWithoutAskingOrStoringAnything) {
    // Both scripts append to this file when they run. The askpass script also prints an answer, so
    // git would carry on with it rather than give up at the prompt.
    const auto asked = home.path() / "asked.txt";
    writeScript(home.path() / "askpass", "echo askpass >> " + asked.string() + "\necho guessed\n");
    writeScript(home.path() / "helper", "echo helper \"$1\" >> " + asked.string() + "\n");
    write(home.path() / ".gitconfig", "[credential]\n\thelper = " + (home.path() / "helper").string() + "\n");
    // Git asks the program in GIT_ASKPASS first and falls back to SSH_ASKPASS, so both are set to
    // catch either way of asking.
    const ScopedEnv askpass("SSH_ASKPASS", (home.path() / "askpass").string());
    const ScopedEnv gitAskpass("GIT_ASKPASS", (home.path() / "askpass").string());
    standIn.addRepository("kafe-menu", true);

    // The push is called directly on a repository that already exists, because a full export with
    // a wrong token would already fail while creating it.
    const app::GitHubRepository repository{"octo-user", "kafe-menu", standIn.origin() + "/octo-user/kafe-menu"};
    const auto pushed = app::pushToRepository(processes, settings(), product, "ghp_wrong", repository,
                                              [](app::PushStep) {}, {});
    ASSERT_FALSE(pushed);
    EXPECT_EQ(pushed.error(), app::kGitHubPushFailed);
    // The file is never made when nothing was asked, and readFile gives an empty text for it.
    EXPECT_EQ(readFile(asked), "");
    EXPECT_TRUE(filesOnMain("kafe-menu").empty());
}

TEST_F(GitHubPush, AKeyOnlyInAnEarlierCommitBlocksThePush) {
    const auto git = "git -C " + product.string() + " -c user.email=a@b.test -c user.name=A ";
    // The key is committed, then taken out of the index and committed again. The newest commit no
    // longer holds it, but a push sends the earlier commit along with it.
    ASSERT_EQ(std::system((git + "init -q && " + git + "add -f lumra-signing/upload-keystore.jks && " + git +
                           "commit -q -m key && " + git + "rm -q --cached lumra-signing/upload-keystore.jks && " +
                           git + "commit -q -m gone")
                              .c_str()),
              0);

    const auto pushed = exportAs("kafe-menu");
    ASSERT_FALSE(pushed.ok());
    EXPECT_EQ(pushed.error(), app::kGitHubSecretBlocked);
    // The repository exists by now, because it is created before the secrets are checked. It has
    // no refs, and no request went to a path inside it, so git never began to upload.
    EXPECT_EQ(shell("git --git-dir=" + standIn.bareRepository("kafe-menu").string() + " show-ref"), "");
    for (const auto& line : standIn.requests()) EXPECT_EQ(line.find(".git/"), std::string::npos) << line;
}

}  // namespace
}  // namespace lumra::test
