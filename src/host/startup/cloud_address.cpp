/*
 * Answers which cloud, hosting and GitHub addresses the program uses, choosing between compiled-in
 * constants and, in test builds, environment variables. The environment is read again on each
 * call, and makerDomain() never consults it.
 */
#include "host/startup/cloud_address.h"

#include <cstdlib>

#include "app/cloud/url_encoding.h"
#include "host/startup/app_config.h"

namespace lumra::host {
namespace {

// The compiled-in value, or in a build for the test suites the environment's.
std::string setting([[maybe_unused]] const char* variable, const char* compiledIn) {
#ifdef LUMRA_TEST_CLOUD_OVERRIDE
    // A variable set to an empty text counts as not set.
    if (const char* overridden = std::getenv(variable); overridden && *overridden) return overridden;
#endif
    return compiledIn;
}

}  // namespace

std::string cloudBaseUrl() { return setting("LUMRA_CLOUD_BASE_URL", config::kCloudBaseUrl); }

std::string hostingDomain() { return setting("LUMRA_HOSTING_DOMAIN", config::kHostingDomain); }

std::string githubApiOrigin() { return setting("LUMRA_GITHUB_API_ORIGIN", config::kGitHubApiOrigin); }

std::string githubWebOrigin() { return setting("LUMRA_GITHUB_WEB_ORIGIN", config::kGitHubWebOrigin); }

std::string makerDomain() {
    std::string host = app::hostOfUrl(config::kMakerWebOrigin);
    if (host.starts_with("www.")) host.erase(0, 4);
    return host;
}

}  // namespace lumra::host
