#pragma once

#include <string>

namespace lumra::app {

// Where GitHub is reached and who commits: build settings, replaced by
// loopback stand-ins in test builds.
struct GitHubSettings {
    std::string apiOrigin;       // the REST API, e.g. "https://api.github.com"
    std::string webOrigin;       // pages and git remotes, e.g. "https://github.com"
    std::string committerEmail;  // the e-mail address of the export's commit
};

// The page that creates an access token with the scope a push needs.
std::string tokenPageUrl(const GitHubSettings& settings);

// The repository's page: "<web origin>/<owner>/<name>".
std::string repositoryPageUrl(const GitHubSettings& settings, const std::string& owner, const std::string& name);

}  // namespace lumra::app
