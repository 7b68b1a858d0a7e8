/*
 * Reads and attaches a product's own domain through the cloud service, and checks a typed domain
 * before it is sent. Both requests go through one sender that adds the account headers and the
 * timeout, and both successful answers go through one tolerant parser. Refusals become errors with
 * this feature's texts, and a conflict on connecting is split into two codes. Domains are compared
 * in lower case, so a typed one has to be normalised before it is checked.
 */
#include "app/backend/custom_domain.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <regex>

#include "app/backend/service_requests.h"
#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/response_error.h"
#include "app/cloud/url_encoding.h"
#include "app/workspace/unicode_text.h"
#include "common/ascii_case.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

constexpr std::size_t kLongestDomain = 253;

std::optional<std::string> textOf(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<DnsRecord> recordOf(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    auto name = textOf(entry, "name");
    auto value = textOf(entry, "value");
    if (!name || !value) return std::nullopt;
    auto type = textOf(entry, "type");
    // An empty type is treated like a missing one.
    return DnsRecord{type && !type->empty() ? std::move(*type) : "CNAME", std::move(*name), std::move(*value)};
}

// The character before the suffix must be a dot, so with "example.com" reserved, "a.example.com"
// is within it but "myexample.com" is not: at index 13 - 11 - 1 = 1 it has a "y". An empty
// reserved name covers nothing.
bool within(std::string_view domain, std::string_view reserved) {
    if (reserved.empty()) return false;
    if (domain == reserved) return true;
    return domain.size() > reserved.size() && domain.ends_with(reserved) &&
           domain[domain.size() - reserved.size() - 1] == '.';
}

std::optional<std::string> connectRefusal(long status, const std::optional<std::string>& error,
                                          const std::optional<std::string>& code) {
    // Other statuses get no code here and are left to the general error handling.
    if (status != 409) return std::nullopt;
    const bool unpublished =
        code == "not_deployed" || (error && asciiLower(*error).find("publish") != std::string::npos);
    return std::string(unpublished ? kNotDeployed : kDomainTaken);
}

// Fails before anything is sent when the headers cannot be built. An HTTP refusal still comes back
// as a value, since only transport errors fail here; callers must check the status themselves.
Result<HttpResponse> send(const BackendContext& context, HttpRequest request) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return fail(headers.error());
    request.headers = std::move(headers).value();
    request.timeout = kCustomDomainTimeout;
    auto result = context.http.send(request);
    if (const auto* error = std::get_if<TransportError>(&result)) return fail(error->message);
    return std::get<HttpResponse>(std::move(result));
}

}  // namespace

DomainStatusGroup domainStatusGroup(std::string_view status) {
    static constexpr std::array<std::string_view, 6> kGivenUp{
        "blocked", "deleted", "expired", "moved", "deactivated", "validation_timed_out"};
    if (status == "active") return DomainStatusGroup::Active;
    if (std::find(kGivenUp.begin(), kGivenUp.end(), status) != kGivenUp.end()) return DomainStatusGroup::Failed;
    // Unknown statuses count as pending, and so does the empty text the parser passes when the
    // answer has no status.
    return DomainStatusGroup::Pending;
}

std::optional<CustomDomainState> parseCustomDomainState(std::string_view body, std::string_view sentDomain) {
    // With exceptions turned off, malformed JSON gives a discarded value, which is no object and
    // so ends in the return below.
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    CustomDomainState state;
    state.domain = textOf(json, "domain").value_or(std::string(sentDomain));
    state.group = domainStatusGroup(textOf(json, "status").value_or(""));
    // This record is named after `state.domain`, so the domain has to be settled first; pushing it
    // before the validation records keeps it at the head of the list.
    if (const auto target = textOf(json, "cnameTarget"); target && !target->empty())
        state.records.push_back({"CNAME", state.domain, *target});
    if (const auto validation = json.find("validationRecords");
        validation != json.end() && validation->is_array()) {
        for (const auto& entry : *validation)
            if (auto record = recordOf(entry)) state.records.push_back(std::move(*record));
    }
    return state;
}

std::string normaliseDomain(std::string_view typed) { return asciiLower(trimmed(typed)); }

bool acceptableCustomDomain(std::string_view domain, const std::vector<std::string>& reserved) {
    // Each label has 1 to 63 characters (1 + 61 + 1 at most) and neither starts nor ends with a
    // hyphen. At least one dot is required, and capitals do not match.
    static const std::regex kHostName{R"(^([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,}$)"};
    if (domain.empty() || domain.size() > kLongestDomain) return false;
    if (!std::regex_match(domain.begin(), domain.end(), kHostName)) return false;
    return std::none_of(reserved.begin(), reserved.end(),
                        [&](const std::string& own) { return within(domain, asciiLower(own)); });
}

Result<std::optional<CustomDomainState>> fetchCustomDomain(const BackendContext& context,
                                                           std::string_view clientId) {
    const auto response = send(context, {
        .method = "GET",
        .url = context.cloud.url(std::string(endpoints::kBackendCustomDomain) + "?clientId=" +
                                 encodeUriComponent(clientId)),
    });
    if (!response.ok()) return fail(response.error());
    // Tested before the general refusal check, because having no domain is a valid answer and not
    // an error.
    if (response.value().status == 404) return std::optional<CustomDomainState>{};
    if (!response.value().successful()) return raiseResponseError(response.value(), kDomainReadRefused);
    // A successful status with an unreadable body still fails, so it is not mistaken for a product
    // without a domain.
    auto state = parseCustomDomainState(response.value().body);
    if (!state) return raiseResponseError(response.value(), kDomainReadRefused);
    return std::optional<CustomDomainState>{std::move(*state)};
}

Result<CustomDomainState> connectCustomDomain(const BackendContext& context, std::string_view clientId,
                                              std::string_view domain) {
    const auto response = send(context, {
        .method = "POST",
        .url = context.cloud.url(endpoints::kBackendCustomDomain),
        .body = jsonText(nlohmann::json{{"clientId", clientId}, {"domain", domain}}),
    });
    if (!response.ok()) return fail(response.error());
    if (!response.value().successful())
        return raiseResponseError(response.value(), kDomainConnectRefused, connectRefusal);
    // The sent domain stands in when the answer names none, so the CNAME record still gets a name.
    auto state = parseCustomDomainState(response.value().body, domain);
    if (!state) return raiseResponseError(response.value(), kDomainConnectRefused);
    return std::move(*state);
}

}  // namespace lumra::app
