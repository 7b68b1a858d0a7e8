/*
 * Keeps each product's custom domain in memory and plays its validation as a status that changes
 * after a set number of reads. Attaching a domain names it and marks it pending; a test schedules
 * the final status, and the reads count down to it. Scheduling and attaching may come in either
 * order, since both work on the same entry under mutex_.
 */
#include "standin_domains.h"

#include <algorithm>

#include "standin_answers.h"

namespace lumra::fakes {

StandInDomains::StandInDomains(std::function<bool(const std::string&)> published, std::string hostingDomain)
    : published_(std::move(published)), hostingDomain_(std::move(hostingDomain)) {}

std::optional<StandInOutcome> StandInDomains::answer(const RecordedRequest& request) {
    if (request.path != "/api/backend/custom-domain" || (request.method != "GET" && request.method != "POST"))
        return std::nullopt;
    if (!signedIn(request)) return unauthorised();
    if (request.method == "POST") return attach(request);
    const auto clientId = request.queryValue("clientId");
    if (!clientId || clientId->empty()) return badRequest("clientId required");
    return read(*clientId);
}

void StandInDomains::settle(const std::string& clientId, std::string status, int afterReads) {
    std::lock_guard lock(mutex_);
    // Creates the entry when the product has none yet. Its name is then empty, and reads answer
    // 404 until a domain is attached.
    Domain& domain = domains_[clientId];
    domain.settlesTo = std::move(status);
    domain.readsLeft = afterReads;
}

StandInOutcome StandInDomains::read(const std::string& clientId) {
    std::lock_guard lock(mutex_);
    const auto found = domains_.find(clientId);
    if (found == domains_.end() || found->second.name.empty())
        return StandInOutcome::json(404, {{"error", "no custom domain"}});
    Domain& domain = found->second;
    // With afterReads 2, the first two reads show the old status and the third the new one; with 0
    // the very next read does. The countdown runs only while a status is scheduled.
    if (domain.settlesTo && domain.readsLeft-- <= 0) {
        domain.status = *domain.settlesTo;
        domain.settlesTo.reset();
    }
    return StandInOutcome::json(200, stateOf(domain));
}

StandInOutcome StandInDomains::attach(const RecordedRequest& request) {
    const auto body = jsonObjectBody(request);
    if (!stringMember(body, "clientId") || !stringMember(body, "domain"))
        return badRequest("clientId and domain required");
    const std::string clientId = body["clientId"];
    const std::string name = body["domain"];
    // Called before mutex_ is taken, so the callback does not run under this object's lock.
    if (!published_(clientId))
        return StandInOutcome::json(409, {{"code", "not_deployed"}, {"error", "Publish the product first"}});
    std::lock_guard lock(mutex_);
    const bool taken = std::any_of(domains_.begin(), domains_.end(), [&](const auto& entry) {
        // The product's own entry is left out, so attaching the same domain again is accepted.
        return entry.first != clientId && entry.second.name == name;
    });
    if (taken) return StandInOutcome::json(409, {{"error", "domain already in use"}});
    // Reuses an existing entry, replacing its name and status but keeping a status that is still
    // scheduled.
    Domain& domain = domains_[clientId];
    domain.name = name;
    domain.status = "pending_validation";
    auto answer = stateOf(domain);
    // The answer to attaching leaves out the name, which stateOf includes for reads.
    answer.erase("domain");
    return StandInOutcome::json(200, answer);
}

nlohmann::json StandInDomains::stateOf(const Domain& domain) const {
    // For shop.test the TXT record is named _lumra-challenge.shop.test and holds
    // lumra-verify-shop.test. The extra braces make validationRecords a list with one object.
    return {{"domain", domain.name},
            {"cnameTarget", "cname." + hostingDomain_},
            {"validationRecords",
             {{{"type", "TXT"}, {"name", "_lumra-challenge." + domain.name}, {"value", "lumra-verify-" + domain.name}}}},
            {"status", domain.status}};
}

}  // namespace lumra::fakes
