#pragma once

#include <string>

namespace lumra::host {

// The cloud service's base address: the one compiled in. A build made for
// the test suites (LUMRA_TEST_CLOUD_OVERRIDE) takes LUMRA_CLOUD_BASE_URL from
// the environment instead when it is set, so end-to-end tests talk to a
// loopback stand-in; a product build never reads it.
std::string cloudBaseUrl();

// The domain under which published products get their addresses
// (https://<slug>.<domain>/): the one compiled in, or in a build for the test
// suites LUMRA_HOSTING_DOMAIN from the environment when it is set, the
// domain a loopback stand-in hosts them under.
std::string hostingDomain();

// GitHub's REST API and web origins: the ones compiled in, or in a build for
// the test suites LUMRA_GITHUB_API_ORIGIN and LUMRA_GITHUB_WEB_ORIGIN from the
// environment when they are set, a loopback stand-in's.
std::string githubApiOrigin();
std::string githubWebOrigin();

// The maker's own domain, the host of the maker's web origin compiled in
// without a leading "www.": no product may take it or a name under it.
std::string makerDomain();

}  // namespace lumra::host
