#include "app/github/repository_creation.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/github/github_errors.h"
#include "github_standin.h"

namespace lumra::test {
namespace {

using fakes::GitHubStandIn;

class RepositoryCreation : public ::testing::Test {
protected:
    Result<app::GitHubRepository> create(const std::string& name, const std::string& token = "gh-token") {
        return app::createRepository(http, {standIn.origin(), standIn.origin(), "export@example.test"}, token, name);
    }

    GitHubStandIn standIn;
    app::HttpClient http;
};

TEST_F(RepositoryCreation, CreatesAPrivateRepositoryOnTheTokensAccount) {
    const auto created = create("kafe-menu");
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(created.value().owner, "octo-user");
    EXPECT_EQ(created.value().name, "kafe-menu");
    EXPECT_EQ(created.value().pageUrl, standIn.origin() + "/octo-user/kafe-menu");
    // There is no lookup beforehand: whether the name is free shows only from the attempt to
    // create it.
    EXPECT_EQ(standIn.requests(), (std::vector<std::string>{"GET /user", "POST /user/repos"}));
}

TEST_F(RepositoryCreation, AnExistingRepositoryIsReusedOnlyWhenPrivate) {
    standIn.addRepository("kept", true);
    standIn.addRepository("shown", false);

    const auto reused = create("kept");
    ASSERT_TRUE(reused.ok()) << reused.error();
    EXPECT_EQ(reused.value().pageUrl, standIn.origin() + "/octo-user/kept");
    // The last request is the lookup after the refused creation; its answer tells whether the
    // repository is private.
    EXPECT_EQ(standIn.requests().back(), "GET /repos/octo-user/kept");

    const auto refused = create("shown");
    ASSERT_FALSE(refused.ok());
    // Reusing a public repository would show the product's code to everyone.
    EXPECT_EQ(refused.error(), app::kGitHubRepoPublic);
}

TEST_F(RepositoryCreation, EveryOtherAnswerFailsWithItsCode) {
    struct Case {
        const char* what;
        std::function<void(GitHubStandIn&)> script;
        std::string token;
        std::string_view code;
    };
    // A 401 or 403 on creation blames the token, while a 500 on either request is a plain API
    // failure. So is an answer with an unusable login, name or page: they become parts of
    // addresses, where "../x" or "other/evil" would lead to a different path.
    const Case cases[] = {
        {"a refused token", [](GitHubStandIn&) {}, "wrong-token", app::kGitHubBadToken},
        {"no login", [](GitHubStandIn& s) { s.setLogin(std::nullopt); }, "gh-token", app::kGitHubApi},
        {"a login unfit for an address", [](GitHubStandIn& s) { s.setLogin("../x"); }, "gh-token", app::kGitHubApi},
        {"a failing /user", [](GitHubStandIn& s) { s.failUser(500); }, "gh-token", app::kGitHubApi},
        {"creation forbidden", [](GitHubStandIn& s) { s.failCreate(403); }, "gh-token", app::kGitHubBadToken},
        {"creation refused", [](GitHubStandIn& s) { s.failCreate(401); }, "gh-token", app::kGitHubBadToken},
        {"creation failing", [](GitHubStandIn& s) { s.failCreate(500); }, "gh-token", app::kGitHubApi},
        {"a created name with a slash", [](GitHubStandIn& s) { s.answerCreatedName("other/evil"); }, "gh-token",
         app::kGitHubApi},
        {"a page that is no web address", [](GitHubStandIn& s) { s.answerCreatedPage("javascript:alert(1)"); },
         "gh-token", app::kGitHubApi},
    };
    for (const auto& c : cases) {
        // A new server for each row keeps one row's scripted failure from reaching the next.
        GitHubStandIn fresh;
        c.script(fresh);
        const auto created =
            app::createRepository(http, {fresh.origin(), fresh.origin(), "export@example.test"}, c.token, "app");
        ASSERT_FALSE(created.ok()) << c.what;
        EXPECT_EQ(created.error(), c.code) << c.what;
    }
}

TEST_F(RepositoryCreation, AnUnfitNameIsRefusedBeforeAnyRequest) {
    for (const std::string name : {"a/b", "..", "", "name?x"}) {
        const auto created = create(name);
        ASSERT_FALSE(created.ok()) << name;
        EXPECT_EQ(created.error(), app::kGitHubRepoName) << name;
    }
    // Not even the account was asked for, so the name is checked before the token is used.
    EXPECT_TRUE(standIn.requests().empty());
}

TEST(RepositoryCreationOffline, NoAnswerIsAnApiFailure) {
    app::HttpClient http;
    // Nothing is expected to listen on port 1 of the local machine, so the call ends without an
    // HTTP status to judge by.
    const auto created = app::createRepository(http, {"http://127.0.0.1:1", "http://127.0.0.1:1", "e@x.test"},
                                               "gh-token", "app");
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error(), app::kGitHubApi);
}

}  // namespace
}  // namespace lumra::test
