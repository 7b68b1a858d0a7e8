#pragma once

#include <string>
#include <string_view>

#include "app/cloud/cloud_service.h"

namespace lumra::app {

// The account pages a published product links to, opened in the system
// browser. Each is a full address on the service.

// Pays the one-time fee that lets the product `clientId` go live.
std::string shipFeePage(const CloudService& cloud, std::string_view clientId);
// Starts the hosting subscription that keeps the product `clientId` live.
std::string hostingSubscriptionPage(const CloudService& cloud, std::string_view clientId);
// Manages the account's running subscriptions.
std::string subscriptionsPage(const CloudService& cloud);

}  // namespace lumra::app
