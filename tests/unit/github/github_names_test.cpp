/*
 * Pins the rules for names that go into GitHub addresses: the repository name suggested from a
 * product folder, and the checks a repository name or login must pass.
 */
#include "app/github/github_names.h"

#include <gtest/gtest.h>

#include <string>

namespace lumra::test {
namespace {

// Only the last path part is used, in lower case. A run of unfit characters becomes one dash and
// dashes at the ends go, so "Kafe Menü 2!" gives "kafe-men-2". If nothing is left the name is
// "lumra-app", and long names are cut to 90 characters.
TEST(GitHubNames, DefaultRepositoryNameComesFromTheFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/ayse/LumraProjects/kafe-menu", "kafe-menu"},
        {"/home/ayse/LumraProjects/Kafe Menü 2!", "kafe-men-2"},
        {"/p/--My_App.v2--", "my_app.v2"},
        {"/p/  ***  ", "lumra-app"},
        {"/p/", "lumra-app"},
        {"plain", "plain"},
        {"/p/" + std::string(120, 'a'), std::string(90, 'a')},
    };
    for (const auto& [folder, name] : cases) EXPECT_EQ(app::defaultRepositoryName(folder), name) << folder;
}

// Both limits are tested on either side: 100 and 101 characters for repositories, 39 and 40 for
// logins. "." and ".." consist of allowed characters but are refused, as they would act as path
// steps in an address.
TEST(GitHubNames, OnlyNamesFitForAnAddressPass) {
    const std::pair<std::string, bool> repositories[] = {
        {"kafe-menu", true},  {"My_App.v2", true}, {std::string(100, 'a'), true}, {"", false},
        {".", false},         {"..", false},       {"a/b", false},                 {"a b", false},
        {"a?x=1", false},     {"ürün", false},     {std::string(101, 'a'), false},
    };
    for (const auto& [name, fits] : repositories) EXPECT_EQ(app::isRepositoryName(name), fits) << name;

    // Logins are stricter than repository names: no dots, and no dash at either end.
    const std::pair<std::string, bool> logins[] = {
        {"octo-user", true}, {"A1", true},          {std::string(39, 'a'), true}, {"", false},
        {"-octo", false},    {"octo-", false},      {"oc/to", false},             {"oc.to", false},
        {"..", false},       {std::string(40, 'a'), false},
    };
    for (const auto& [login, fits] : logins) EXPECT_EQ(app::isGitHubLogin(login), fits) << login;
}

}  // namespace
}  // namespace lumra::test
