/*
 * Pins the rules a child process must meet before it is started: which working folder is accepted,
 * which file a program name leads to, and which environment entries get through. Tests that depend
 * on real folders, links or permissions build them under a TempHome and then compare exact
 * results, down to the wording of the error texts. The environment tests touch no files; they pass
 * a list of pairs in and compare the list that comes out.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/files/projects_root.h"
#include "host/process/child_env.h"
#include "host/process/program_resolver.h"
#include "host/process/working_folder.h"
#include "support/temp_home.h"

namespace lumra::host {
namespace {

namespace fs = std::filesystem;
using test::TempHome;
using test::writeScript;

TEST(CheckWorkingFolder, AcceptsTheRootAndFoldersInsideIt) {
    TempHome home;
    const auto root = home.projectsRoot();
    fs::create_directories(root / "urun" / "src");
    EXPECT_TRUE(check_working_folder(root.string()).ok());
    EXPECT_TRUE(check_working_folder((root / "urun" / "src").string()).ok());
    // The path leaves "urun" and comes back, so a folder is judged by where it leads and not by
    // the ".." in its spelling.
    EXPECT_TRUE(check_working_folder((root / "urun" / ".." / "urun").string()).ok());
}

TEST(CheckWorkingFolder, RefusesWithTheArgumentQuotedAsPassed) {
    TempHome home;
    const auto root = home.projectsRoot();
    // A real folder whose name merely extends "LumraProjects", so a plain string prefix check
    // would let it in.
    fs::create_directories(home.path() / "LumraProjects2");
    fs::create_directories(home.path() / "elsewhere");
    // The link lies inside the root but leads out of it, so the check has to follow links before
    // comparing.
    fs::create_symlink(home.path() / "elsewhere", root / "escape");

    struct Case {
        std::string cwd;
        std::string error;
    };
    const std::string sibling = (home.path() / "LumraProjects2").string();
    const std::string viaLink = root.string() + "/escape";
    const std::string missing = root.string() + "/yok";
    const std::string dotted = root.string() + "/../elsewhere";
    // Two texts are kept apart. A folder that exists but lies elsewhere "is not a Lumra project
    // folder", while a missing or empty path "is not a valid project folder". Both quote the
    // argument untouched, so the dotted case still shows "/../elsewhere" and not the resolved
    // path.
    const Case cases[] = {
        {sibling, "Güvenlik: '" + sibling + "' Lumra proje dizini değil."},
        {viaLink, "Güvenlik: '" + viaLink + "' Lumra proje dizini değil."},
        {dotted, "Güvenlik: '" + dotted + "' Lumra proje dizini değil."},
        {missing, "Güvenlik: '" + missing + "' geçerli bir proje dizini değil."},
        {"", "Güvenlik: '' geçerli bir proje dizini değil."},
        {"/", "Güvenlik: '/' Lumra proje dizini değil."},
    };
    for (const auto& c : cases) {
        const auto status = check_working_folder(c.cwd);
        ASSERT_FALSE(status.ok()) << c.cwd;
        EXPECT_EQ(status.error(), c.error);
    }
}

TEST(CheckWorkingFolder, NeedsAHomeFolder) {
    TempHome home;
    // Must come after TempHome, so that no HOME is left when the check runs. The missing home is
    // then reported ahead of any verdict on /tmp.
    unsetenv("HOME");
    const auto status = check_working_folder("/tmp");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), "Güvenlik: ev dizini bulunamadı.");
}

TEST(ProjectsRoot, ComparesComponentByComponent) {
    EXPECT_TRUE(isSameOrInside("/h/LumraProjects", "/h/LumraProjects"));
    // A trailing slash on the root must not count as one more component.
    EXPECT_TRUE(isSameOrInside("/h/LumraProjects/a/b", "/h/LumraProjects/"));
    EXPECT_FALSE(isSameOrInside("/h/LumraProjects2", "/h/LumraProjects"));
    EXPECT_FALSE(isSameOrInside("/h", "/h/LumraProjects"));
}

TEST(ResolveProgram, SearchesPathThenTheUsersLocalBin) {
    TempHome home;
    const auto first = home.path() / "first";
    const auto second = home.path() / "second";
    // "npm" goes into both folders, the second one first, so the result can only follow the order
    // on PATH.
    writeScript(second / "npm", "true");
    writeScript(home.path() / ".local" / "bin" / "claude", "true");
    writeScript(first / "npm", "true");
    fs::create_directories(second / "dir-not-file");
    writeScript(first / "plain", "true");
    // Without an execute bit the search has to pass over a regular file whose name matches.
    fs::permissions(first / "plain", fs::perms::owner_read | fs::perms::owner_write);

    // The double colon leaves an empty entry between the folders, which a lookup must get past to
    // reach the second.
    const std::string path = first.string() + "::" + second.string();
    const auto localClaude = (home.path() / ".local" / "bin" / "claude").string();
    struct Case {
        std::string name;
        std::string expected;
    };
    // A name that leads nowhere comes back unchanged, so this step reports no error and the
    // failure shows when the program is started.
    const Case cases[] = {
        {"npm", (first / "npm").string()},     // first folder wins
        {"claude", localClaude},               // found in ~/.local/bin, not on PATH
        {"dir-not-file", "dir-not-file"},      // a folder is no program
        {"plain", "plain"},                    // not executable
        {"./npm", "./npm"},                    // a path is used as it is
        {"/bin/sh", "/bin/sh"},
        {"missing", "missing"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_program(c.name, path, home.path().string()), c.expected) << c.name;
    // With no home given there is no local bin folder to try, so the same name now stays as it is.
    EXPECT_EQ(resolve_program("claude", path, std::nullopt), "claude");
}

TEST(FilterChildEnv, PassesOnlyTheAllowedNames) {
    // Names match by exact case. A name holding "=" is dropped because "ANTHROPIC_X=Y" with its
    // value would reach the child as ANTHROPIC_X set to "Y=injected". A value with a NUL is
    // dropped because environment strings end at the first one; the explicit length 3 keeps that
    // NUL in the test data.
    const auto allowed = filter_child_env({
        {"ANTHROPIC_API_KEY", "k"},
        {"ANTHROPIC_BASE_URL", "http://127.0.0.1:1"},
        {"CI", "true"},
        {"LUMRA_EDIT_PORT", "4000"},
        {"PATH", "/evil"},
        {"anthropic_api_key", "lower"},
        {"ANTHROPIC_X=Y", "injected"},
        {"ANTHROPIC_NUL", std::string("a\0b", 3)},
    });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ANTHROPIC_API_KEY", "k"}, {"ANTHROPIC_BASE_URL", "http://127.0.0.1:1"}, {"CI", "true"}, {"LUMRA_EDIT_PORT", "4000"}};
    EXPECT_EQ(allowed, expected);
}

TEST(FilterGitEnv, PassesOnlyGitsConfigurationAndPromptNames) {
    // The numbered names need digits at the end: KEY_0 and VALUE_1 pass, KEY_X and the bare KEY_
    // do not. ANTHROPIC_API_KEY is refused here though filter_child_env lets it through, so the
    // two lists are separate. An empty value such as that of GIT_ASKPASS is kept.
    const auto allowed = filter_git_env({
        {"GIT_ASKPASS", ""},
        {"GIT_CONFIG_COUNT", "2"},
        {"GIT_CONFIG_KEY_0", "credential.helper"},
        {"GIT_CONFIG_KEY_X", "http.proxy"},
        {"GIT_CONFIG_KEY_", "core.pager"},
        {"GIT_CONFIG_VALUE_1", "v"},
        {"GIT_CONFIG_PARAMETERS", "'core.sshCommand=evil'"},
        {"GIT_SSH_COMMAND", "evil"},
        {"GIT_TERMINAL_PROMPT", "0"},
        {"PATH", "/evil"},
        {"ANTHROPIC_API_KEY", "k"},
        {"GIT_CONFIG_VALUE_2", std::string("a\0b", 3)},
    });
    const std::vector<std::pair<std::string, std::string>> expected = {{"GIT_ASKPASS", ""},
                                                                       {"GIT_CONFIG_COUNT", "2"},
                                                                       {"GIT_CONFIG_KEY_0", "credential.helper"},
                                                                       {"GIT_CONFIG_VALUE_1", "v"},
                                                                       {"GIT_TERMINAL_PROMPT", "0"}};
    EXPECT_EQ(allowed, expected);
}

}  // namespace
}  // namespace lumra::host
