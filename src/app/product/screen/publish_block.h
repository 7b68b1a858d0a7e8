#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/cloud/auth_mode.h"
#include "app/foundation/state_json.h"
#include "app/pipeline/pipeline_state.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// What the publish block shows: the gate question, then one of its modes.
enum class PublishMode { ShipRequired, Republish, First, Working, Live };
enum class HostingHint { Suspended, Gift, Plain };

struct PublishBlock {
    std::optional<ShipGate> gate;
    std::string gateDetail;  // the review's summary, for the security gate
    PublishMode mode = PublishMode::First;
    bool uploading = false;  // working: packing and sending, else building
    std::optional<std::int64_t> workingSince;
    std::optional<std::string> liveUrl;
    std::optional<std::string> liveHost;
    bool stale = false;
    std::optional<std::string> error;  // in plain words
    std::optional<DeployWarning> warning;
    // The hosting line: none, the active subscription, or "keep live" with
    // its hint (and the end of a gift month, written in the interface
    // language).
    std::optional<bool> hostingActive;
    HostingHint hostingHint = HostingHint::Plain;
    std::optional<std::string> giftUntil;
    std::string hostingDomain;
    std::string suggestion;
    std::string productId;
};

struct PublishBlockInputs {
    const PipelineState& pipeline;
    const ProjectRecord* record = nullptr;
    bool signedIn = false;
    std::string_view language;  // "tr" or "en"
    AuthMode mode = AuthMode::Local;
    std::string_view hostingDomain;
    std::string_view suggestion;  // the address suggested for this product
};

// None while no product is open or no account is signed in.
std::optional<PublishBlock> publishBlock(const PublishBlockInputs& inputs);

// "15 Ocak 2027" / "January 15, 2027" of an ISO date ("2027-01-15…"); the
// text as it stands when it is not one.
std::string longDate(std::string_view isoDate, std::string_view language);

Json toJson(const PublishBlock& block);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::PublishMode> {
    using M = app::PublishMode;
    static constexpr std::array<std::pair<M, std::string_view>, 5> table{{
        {M::ShipRequired, "shipRequired"},
        {M::Republish, "republish"},
        {M::First, "first"},
        {M::Working, "working"},
        {M::Live, "live"},
    }};
};

template <>
struct EnumNames<app::HostingHint> {
    static constexpr std::array<std::pair<app::HostingHint, std::string_view>, 3> table{{
        {app::HostingHint::Suspended, "suspended"}, {app::HostingHint::Gift, "gift"}, {app::HostingHint::Plain, "plain"}}};
};

}  // namespace lumra
