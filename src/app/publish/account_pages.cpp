/*
 * Builds the addresses of the account page on the cloud service. The fee and hosting pages are the
 * same page with one query parameter that names the product.
 */
#include "app/publish/account_pages.h"

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/url_encoding.h"

namespace lumra::app {
namespace {

// Only `value` is percent-encoded. `key` goes in as it is, so it must be a plain literal like
// those passed below.
std::string accountPageWith(const CloudService& cloud, std::string_view key, std::string_view value) {
    return cloud.url(std::string(endpoints::kAccountPage) + "?" + std::string(key) + "=" + encodeUriComponent(value));
}

}  // namespace

std::string shipFeePage(const CloudService& cloud, std::string_view clientId) {
    return accountPageWith(cloud, "ship", clientId);
}

std::string hostingSubscriptionPage(const CloudService& cloud, std::string_view clientId) {
    return accountPageWith(cloud, "hosting", clientId);
}

std::string subscriptionsPage(const CloudService& cloud) { return cloud.url(endpoints::kAccountPage); }

}  // namespace lumra::app
