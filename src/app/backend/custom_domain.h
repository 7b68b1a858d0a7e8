#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backend/backend_context.h"
#include "common/enum_names.h"
#include "common/result.h"

namespace lumra::app {

inline constexpr std::chrono::seconds kCustomDomainTimeout{30};

// The code a connection fails with when another product holds the domain;
// a product not yet published fails with kNotDeployed.
inline constexpr std::string_view kDomainTaken = "domain-taken";

inline constexpr std::string_view kDomainReadRefused = "Alan adı durumu alınamadı";
inline constexpr std::string_view kDomainConnectRefused = "Alan adı bağlanamadı";

// Where the service stands with a domain: live, given up on (the records
// never validated, the domain was blocked, moved or removed), or still
// waiting for the records.
enum class DomainStatusGroup { Pending, Active, Failed };

DomainStatusGroup domainStatusGroup(std::string_view status);

// One DNS record the user adds at their domain provider.
struct DnsRecord {
    std::string type;
    std::string name;
    std::string value;
    bool operator==(const DnsRecord&) const = default;
};

// The service's state of a product's domain, with the records in the order
// they are shown: the CNAME from the domain to the service's target first,
// then the validation records.
struct CustomDomainState {
    std::string domain;
    DomainStatusGroup group = DomainStatusGroup::Pending;
    std::vector<DnsRecord> records;
    bool operator==(const CustomDomainState&) const = default;
};

// Reads an answer {domain, cnameTarget, validationRecords: [{type, name,
// value}], status} and keeps what is usable: a `domain` that is no text
// gives `sentDomain`, a `status` that is no text counts as pending, a
// `validationRecords` that is no list adds no records, and a record that is
// no object or lacks a text name or value is skipped (one without a type is
// a CNAME). None for a body that is no JSON object.
std::optional<CustomDomainState> parseCustomDomainState(std::string_view body, std::string_view sentDomain = {});

// The domain the user typed, trimmed and in lower case.
std::string normaliseDomain(std::string_view typed);

// Whether `domain` (normalised) names a domain of the user's own: a valid
// host name of at most 253 characters with a top-level label of letters,
// neither one of the `reserved` domains (the service's hosting domain, the
// maker's domain) nor under one of them.
bool acceptableCustomDomain(std::string_view domain, const std::vector<std::string>& reserved);

// GET /api/backend/custom-domain?clientId=: the product's domain, none when
// it has none (404). Fails with the answer's `error` (or kDomainReadRefused)
// and the status, with the transport's text, or for an answer that is no
// domain state.
Result<std::optional<CustomDomainState>> fetchCustomDomain(const BackendContext& context, std::string_view clientId);

// POST /api/backend/custom-domain {clientId, domain}: attaches `domain`.
// A 409 fails with kNotDeployed when the service says the product is not
// published (code "not_deployed", or an error that speaks of publishing)
// and with kDomainTaken otherwise; other refusals as for fetchCustomDomain,
// with kDomainConnectRefused.
Result<CustomDomainState> connectCustomDomain(const BackendContext& context, std::string_view clientId,
                                              std::string_view domain);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::DomainStatusGroup> {
    using G = app::DomainStatusGroup;
    static constexpr std::array<std::pair<G, std::string_view>, 3> table{{
        {G::Pending, "pending"},
        {G::Active, "active"},
        {G::Failed, "failed"},
    }};
};

}  // namespace lumra
