#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backend/custom_domain.h"
#include "app/foundation/state_json.h"
#include "common/enum_names.h"

namespace lumra::app {

// What the custom-domain dialog shows: the product must be published first;
// its domain is being read; it waits for a domain (idle, or error after a
// refusal); the service waits for the DNS records (pending); or the domain
// is live.
enum class DomainPhase { NeedDeploy, Loading, Idle, Error, Pending, Active };

struct DomainDialogState {
    // The product the dialog was opened for; never sent to the view.
    std::optional<std::string> projectId;
    bool open = false;
    DomainPhase phase = DomainPhase::Idle;
    // The domain attached or last typed, normalised.
    std::string domain;
    std::vector<DnsRecord> records;
    // A text key of the view's bundles ("domain.errDomain",
    // "domain.statusFailed"), or a service's refusal already worded for the
    // user; at most one is set.
    std::optional<std::string> errorKey;
    std::optional<std::string> error;
    // A connection or a refresh is under way.
    bool working = false;

    bool operator==(const DomainDialogState&) const = default;
};

// {open, phase, domain, records: [{type, name, value}], errorKey, error, working}
Json toJson(const DomainDialogState& state);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::DomainPhase> {
    using P = app::DomainPhase;
    static constexpr std::array<std::pair<P, std::string_view>, 6> table{{
        {P::NeedDeploy, "needDeploy"},
        {P::Loading, "loading"},
        {P::Idle, "idle"},
        {P::Error, "error"},
        {P::Pending, "pending"},
        {P::Active, "active"},
    }};
};

}  // namespace lumra
