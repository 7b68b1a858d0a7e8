/*
 * Sends a product folder to GitHub as a git repository. `exportToGitHub` checks its input, has the
 * repository created and passes it to `pushToRepository`, which drives the git command line
 * through `Git`. The order there matters: ignore rules are written before staging, signing keys
 * leave the index before the commit, and the history is searched after the commit but before the
 * upload. `onStep` is told of each stage as it begins, and a git step that stops the push is
 * answered with kGitHubPushFailed.
 */
#include "app/github/github_push.h"

#include <map>
#include <vector>

#include "app/foundation/diagnostics.h"
#include "app/github/github_errors.h"
#include "app/github/github_names.h"
#include "app/github/gitignore_lines.h"
#include "app/publish/base64.h"
#include "app/publish/signing_secret.h"

namespace lumra::app {
namespace {

// Runs git in the product folder; a step that fails is noted for support
// with git's own words, which never hold the token: it travels only in the
// environment.
class Git {
public:
    Git(const HostProcesses& processes, const std::filesystem::path& folder, std::stop_token stop)
        : processes_(processes), folder_(folder.string()), stop_(std::move(stop)) {}

    // `args` must not be empty, as its first entry names the step in the timeout message. Callers
    // that pass `anyExit` as true judge the exit code themselves.
    Result<CommandOutput> run(std::vector<std::string> args, bool anyExit = false,
                              std::map<std::string, std::string> gitEnv = {},
                              std::chrono::milliseconds limit = kGitStepLimit) const {
        const CommandRequest request{.program = "git",
                                     .args = std::move(args),
                                     .cwd = folder_,
                                     .gitEnv = std::move(gitEnv),
                                     .timeLimit = limit,
                                     .stop = stop_};
        auto output = runCommand(processes_, request, anyExit);
        // A timeout becomes an error here, so callers need not look at `timedOut` even when they
        // accept any exit code.
        if (output.ok() && output.value().timedOut) return fail("git " + request.args.front() + " timed out");
        if (!output.ok()) diagnose("[lumra] github: " + output.error());
        return output;
    }

private:
    const HostProcesses& processes_;
    std::string folder_;
    std::stop_token stop_;
};

Error pushFailed() { return Error{std::string(kGitHubPushFailed)}; }

// The token as git's HTTP header for the web origin only, with every
// credential helper and prompt turned off, so git neither stores it nor asks
// for another when it is refused.
std::map<std::string, std::string> tokenEnvironment(const GitHubSettings& settings, const std::string& token) {
    // GIT_CONFIG_COUNT must match the number of KEY and VALUE pairs, because git reads only that
    // many. Settings passed this way last for the one command and are not written to the
    // repository's config.
    return {{"GIT_CONFIG_COUNT", "2"},
            {"GIT_CONFIG_KEY_0", "http." + settings.webOrigin + "/.extraHeader"},
            {"GIT_CONFIG_VALUE_0", "Authorization: Basic " + base64Encoded("x-access-token:" + token)},
            {"GIT_CONFIG_KEY_1", "credential.helper"},
            {"GIT_CONFIG_VALUE_1", ""},
            {"GIT_TERMINAL_PROMPT", "0"},
            {"GIT_ASKPASS", ""}};
}

// Takes signing keys out of the index; they stay in the folder.
void untrackSigningSecrets(const Git& git) {
    // With -z git ends each path with a NUL and does not quote it, so paths with spaces or line
    // breaks arrive unchanged.
    const auto listed = git.run({"ls-files", "-z"}, true);
    if (!listed.ok() || listed.value().code != 0) return;
    std::vector<std::string> args{"rm", "--cached", "--"};
    const std::string& paths = listed.value().stdoutText;
    for (std::size_t start = 0; start < paths.size();) {
        // `find` gives npos when the last path has no terminator, and `min` turns that into the
        // end of the text. For "a\0b\0" the loop reads "a" at 0 and "b" at 2, then stops at 4.
        const auto end = std::min(paths.find('\0', start), paths.size());
        const auto path = paths.substr(start, end - start);
        if (!path.empty() && isSigningSecretPath(path)) args.push_back(path);
        start = end + 1;
    }
    // The first three arguments are fixed, so a larger count means that a key was found. The
    // result can be ignored because a key that stays in the index is committed and then found by
    // `historyHoldsSecrets`.
    if (args.size() > 3) (void)git.run(std::move(args), true);
}

// Whether any object of the history is a signing key, or the history cannot
// be read (which is treated alike: nothing is pushed unseen).
bool historyHoldsSecrets(const Git& git) {
    // This exits with a non-zero code while there is no commit yet, when there is no history to
    // search.
    const auto head = git.run({"rev-parse", "--verify", "-q", "HEAD"}, true);
    if (!head.ok() || head.value().code != 0) return false;
    const auto objects = git.run({"-c", "core.quotePath=false", "rev-list", "--objects", "HEAD"}, true);
    if (!objects.ok() || objects.value().code != 0) return true;
    const std::string& lines = objects.value().stdoutText;
    for (std::size_t start = 0; start < lines.size();) {
        const auto end = std::min(lines.find('\n', start), lines.size());
        const std::string_view line(lines.data() + start, end - start);
        // Each line is an object id, followed by a space and a path for files and folders; commit
        // lines have no space and are skipped. Cutting at the first space keeps paths that contain
        // spaces whole.
        const auto space = line.find(' ');
        if (space != std::string_view::npos && isSigningSecretPath(line.substr(space + 1))) return true;
        start = end + 1;
    }
    return false;
}

bool plausibleToken(std::string_view token) {
    if (token.empty()) return false;
    for (const char c : token)
        if (c <= ' ' || c > '~') return false;
    return true;
}

}  // namespace

// The token is not part of this address, so saving it as `origin` later does not write the token
// to disk.
std::string repositoryRemoteUrl(const GitHubSettings& settings, const GitHubRepository& repository) {
    return repositoryPageUrl(settings, repository.owner, repository.name) + ".git";
}

Status pushToRepository(const HostProcesses& processes, const GitHubSettings& settings,
                        const std::filesystem::path& folder, const std::string& token,
                        const GitHubRepository& repository, const PushStepHandler& onStep, std::stop_token stop) {
    const Git git(processes, folder, std::move(stop));
    onStep(PushStep::PreparingCommit);
    if (auto ignored = ensureGitignore(folder); !ignored) {
        diagnose("[lumra] github: " + ignored.error());
        return pushFailed();
    }
    // Running init again on an existing repository is harmless. The name and email go into the
    // repository's own config, so the commit does not depend on an identity set up on the machine.
    if (!git.run({"init", "-q"}).ok() || !git.run({"config", "user.email", settings.committerEmail}).ok() ||
        !git.run({"config", "user.name", "Lumra"}).ok() || !git.run({"add", "-A"}).ok())
        return pushFailed();
    // Ignore rules do not affect files that are already tracked, so keys committed earlier must be
    // taken out of the index here, before the comparison below decides whether to commit.
    untrackSigningSecrets(git);
    const auto staged = git.run({"diff", "--cached", "--quiet"}, true);
    if (!staged.ok()) return pushFailed();
    // A non-zero code means that the index differs from the last commit. Without this test a
    // repeated export with no changes would fail, as git refuses an empty commit.
    if (staged.value().code != 0 && !git.run({"commit", "-q", "-m", "Lumra export"}).ok()) return pushFailed();
    if (!git.run({"branch", "-M", "main"}).ok()) return pushFailed();

    onStep(PushStep::CheckingSecrets);
    if (historyHoldsSecrets(git)) return fail(std::string(kGitHubSecretBlocked));

    onStep(PushStep::Uploading);
    const auto remote = repositoryRemoteUrl(settings, repository);
    // The push names the address directly and does not depend on `origin`. It is not forced, so
    // GitHub refuses it when its main branch has commits that are missing here.
    if (!git.run({"push", "-q", remote, "HEAD:main"}, false, tokenEnvironment(settings, token), kGitUploadLimit).ok())
        return pushFailed();
    const auto pointed = git.run({"remote", "set-url", "origin", remote}, true);
    // set-url fails when there is no `origin` yet, so it is added instead. The upload is already
    // done, so a failure here does not change the answer.
    if (!pointed.ok() || pointed.value().code != 0) (void)git.run({"remote", "add", "origin", remote}, true);
    return success();
}

Result<std::string> exportToGitHub(const HttpClient& http, const HostProcesses& processes,
                                   const GitHubSettings& settings, const std::filesystem::path& folder,
                                   const std::string& token, const std::string& name, const PushStepHandler& onStep,
                                   std::stop_token stop) {
    // Both checks come before `createRepository`, so a malformed name or token leads to no request
    // and no reported step.
    if (!isRepositoryName(name)) return fail(std::string(kGitHubRepoName));
    if (!plausibleToken(token)) return fail(std::string(kGitHubBadToken));
    onStep(PushStep::CreatingRepository);
    const auto repository = createRepository(http, settings, token, name);
    if (!repository.ok()) return fail(repository.error());
    if (auto pushed = pushToRepository(processes, settings, folder, token, repository.value(), onStep, std::move(stop));
        !pushed)
        return fail(pushed.error());
    return repository.value().pageUrl;
}

}  // namespace lumra::app
