/*
 * Joins the configured web origin with paths to make page addresses; the parts go in as given, so
 * the origin must carry no trailing slash.
 */
#include "app/github/github_settings.h"

namespace lumra::app {

std::string tokenPageUrl(const GitHubSettings& settings) {
    return settings.webOrigin + "/settings/tokens/new?scopes=repo&description=Lumra";
}

std::string repositoryPageUrl(const GitHubSettings& settings, const std::string& owner, const std::string& name) {
    return settings.webOrigin + "/" + owner + "/" + name;
}

}  // namespace lumra::app
