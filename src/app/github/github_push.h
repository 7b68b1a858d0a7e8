#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>

#include "app/foundation/host_processes.h"
#include "app/github/github_settings.h"
#include "app/github/repository_creation.h"
#include "common/enum_names.h"
#include "common/result.h"

namespace lumra::app {

// What an export to GitHub is doing, in order.
enum class PushStep { CreatingRepository, PreparingCommit, CheckingSecrets, Uploading };

// How long one git step may take: the upload has a whole product to send,
// the rest only work on the local folder.
inline constexpr std::chrono::milliseconds kGitStepLimit{60000};
inline constexpr std::chrono::milliseconds kGitUploadLimit{300000};

using PushStepHandler = std::function<void(PushStep)>;

// Commits the product in `folder` (its .gitignore completed, signing keys
// left out of the index) on the branch main and pushes it to `repository`.
// The token reaches git only through its environment, as an HTTP header for
// the web origin, with credential helpers and prompts turned off; the
// repository's remote `origin` holds the address without it. Fails with
// kGitHubSecretBlocked when the history holds a signing key (nothing is
// pushed), with kGitHubPushFailed for every other failure. `stop` ends the
// running step.
Status pushToRepository(const HostProcesses& processes, const GitHubSettings& settings,
                        const std::filesystem::path& folder, const std::string& token,
                        const GitHubRepository& repository, const PushStepHandler& onStep, std::stop_token stop);

// The git remote of `repository`: "<web origin>/<owner>/<name>.git".
std::string repositoryRemoteUrl(const GitHubSettings& settings, const GitHubRepository& repository);

// Everything an export does, from the typed name to the pushed code: the
// repository is created (or the private one of that name reused), then the
// product pushed. Answers the repository's page. A name GitHub would refuse
// fails with kGitHubRepoName and a token that cannot be a token with
// kGitHubBadToken, both before any request.
Result<std::string> exportToGitHub(const HttpClient& http, const HostProcesses& processes,
                                   const GitHubSettings& settings, const std::filesystem::path& folder,
                                   const std::string& token, const std::string& name, const PushStepHandler& onStep,
                                   std::stop_token stop);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::PushStep> {
    static constexpr std::array<std::pair<app::PushStep, std::string_view>, 4> table{
        {{app::PushStep::CreatingRepository, "creating"},
         {app::PushStep::PreparingCommit, "committing"},
         {app::PushStep::CheckingSecrets, "checking"},
         {app::PushStep::Uploading, "uploading"}}};
};

}  // namespace lumra
