#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cloud/cloud_service.h"
#include "app/foundation/state_json.h"
#include "app/pipeline/pipeline_state.h"

namespace lumra::app {

struct RequiredKey {
    std::string name;
    bool saved = false;
    bool operator==(const RequiredKey&) const = default;
};

// What the product screen shows of the open product's service keys,
// payments and admin panel.
struct ServicesSummary {
    std::vector<RequiredKey> requiredKeys;  // the functions' order
    std::vector<std::string> missingKeys;   // required and never saved
    // Some key belongs to a payment provider: payments are still being tried
    // out, and the user is warned to test them first.
    bool paymentBeta = false;
    // The product asked for payments and its own functions do not take them.
    bool paymentsOffered = false;
    // The address the payment provider calls; none before the product is live.
    std::optional<std::string> webhookUrl;
    bool adminOffered = false;
    bool operator==(const ServicesSummary&) const = default;
};

// The summary for `state`, whose product is live at `liveAddress` if at all.
ServicesSummary servicesSummary(const CloudService& cloud, const PipelineState& state,
                                const std::optional<std::string>& liveAddress);

Json toJson(const ServicesSummary& summary);

}  // namespace lumra::app
