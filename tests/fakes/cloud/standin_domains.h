#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "cloud_standin.h"

namespace lumra::fakes {

// The products' own domains, as the service attaches them: POST
// /api/backend/custom-domain {clientId, domain} attaches a domain to a
// published product (409 not_deployed before it is published, 409 when
// another product holds the domain), and GET ?clientId= answers 404 until
// then, afterwards the domain awaiting validation with a CNAME target and a
// TXT record, until a test settles it.
class StandInDomains {
public:
    // `published` tells whether a product is published; `hostingDomain` is
    // where the CNAME records point.
    StandInDomains(std::function<bool(const std::string& clientId)> published, std::string hostingDomain);

    // The answer to a request of /api/backend/custom-domain, none for any
    // other path.
    std::optional<StandInOutcome> answer(const RecordedRequest& request);

    // After `afterReads` more reads of the product's domain, its status is
    // `status` (e.g. "active", "validation_timed_out").
    void settle(const std::string& clientId, std::string status, int afterReads);

private:
    struct Domain {
        std::string name;
        std::string status = "pending_validation";
        std::optional<std::string> settlesTo;
        int readsLeft = 0;
    };

    StandInOutcome read(const std::string& clientId);
    StandInOutcome attach(const RecordedRequest& request);
    nlohmann::json stateOf(const Domain& domain) const;

    const std::function<bool(const std::string&)> published_;
    const std::string hostingDomain_;
    std::mutex mutex_;
    // By product id.
    std::map<std::string, Domain> domains_;
};

}  // namespace lumra::fakes
