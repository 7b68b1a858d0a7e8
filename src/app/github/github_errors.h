#pragma once

#include <string_view>

namespace lumra::app {

// The codes a push to GitHub fails with; their texts are in the error bundles.
inline constexpr std::string_view kGitHubBadToken = "github-bad-token";
inline constexpr std::string_view kGitHubApi = "github-api";
inline constexpr std::string_view kGitHubRepoPublic = "github-repo-public";
inline constexpr std::string_view kGitHubRepoName = "github-repo-name";
inline constexpr std::string_view kGitHubPushFailed = "github-push-failed";
inline constexpr std::string_view kGitHubSecretBlocked = "github-secret-blocked";

}  // namespace lumra::app
