#pragma once

#include <string>

#include "app/cloud/http_client.h"
#include "app/github/github_settings.h"
#include "common/result.h"

namespace lumra::app {

// A private repository on the user's account, every part checked fit for an
// address.
struct GitHubRepository {
    std::string owner;
    std::string name;
    std::string pageUrl;  // http or https
};

// Creates the private repository `name` on the account of `token`: GET /user
// for the owner, then POST /user/repos. A name the account already has is
// used when that repository is private. Fails with a code of github_errors.h:
// a token GitHub refuses is kGitHubBadToken, an existing public repository
// kGitHubRepoPublic, anything else unexpected (a status, a missing or unfit
// login, name or address, no answer) kGitHubApi.
Result<GitHubRepository> createRepository(const HttpClient& http, const GitHubSettings& settings,
                                          const std::string& token, const std::string& name);

}  // namespace lumra::app
