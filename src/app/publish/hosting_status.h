#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/backend/backend_context.h"

namespace lumra::app {

// Whether the service keeps a published product live, as it reports it.
struct HostingStatus {
    // "active" while a paid subscription runs; "none" when the service names
    // no status.
    std::string status = "none";
    // A free period the service granted, running until `freeUntil` (a
    // date-time text).
    bool gift = false;
    std::optional<std::string> freeUntil;
    // The service has taken the product offline until a subscription starts.
    bool suspended = false;
    bool operator==(const HostingStatus&) const = default;
};

// The hosting status of the product `clientId`; none without a token or a
// usable answer. A member of the wrong type keeps its default.
std::optional<HostingStatus> fetchHostingStatus(const BackendContext& context, std::string_view clientId);

}  // namespace lumra::app
