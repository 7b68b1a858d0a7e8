#include "host/startup/cloud_address.h"

#include <cstdlib>

#include "app/cloud/url_encoding.h"
#include "host/startup/app_config.h"

namespace lumra::host {

std::string cloudBaseUrl() {
#ifdef LUMRA_TEST_CLOUD_OVERRIDE
    if (const char* overridden = std::getenv("LUMRA_CLOUD_BASE_URL"); overridden && *overridden) return overridden;
#endif
    return config::kCloudBaseUrl;
}

std::string hostingDomain() {
#ifdef LUMRA_TEST_CLOUD_OVERRIDE
    if (const char* overridden = std::getenv("LUMRA_HOSTING_DOMAIN"); overridden && *overridden) return overridden;
#endif
    return config::kHostingDomain;
}

std::string makerDomain() {
    std::string host = app::hostOfUrl(config::kMakerWebOrigin);
    if (host.starts_with("www.")) host.erase(0, 4);
    return host;
}

}  // namespace lumra::host
