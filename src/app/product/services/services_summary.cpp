/*
 * Derives the key lists, payment flags and webhook address from the pipeline state and live
 * address, then writes them as JSON.
 */
#include "app/product/services/services_summary.h"

#include <algorithm>

#include "app/backend/edge_functions.h"
#include "app/backend/service_requests.h"

namespace lumra::app {

ServicesSummary servicesSummary(const CloudService& cloud, const PipelineState& state,
                                const std::optional<std::string>& liveAddress) {
    ServicesSummary summary;
    // Without an open product the defaults stand: no keys and nothing offered.
    if (!state.currentProjectId) return summary;
    const auto& provided = state.providedSecrets;
    for (const auto& name : state.requiredSecrets) {
        // A key counts as saved by its name alone. Required {"A", "B"} with provided {"B"} lists
        // both keys, A unsaved and B saved, and puts only A in missingKeys.
        const bool saved = std::find(provided.begin(), provided.end(), name) != provided.end();
        summary.requiredKeys.push_back({name, saved});
        if (!saved) summary.missingKeys.push_back(name);
        // One match is enough, and a key already saved still counts.
        if (paymentSecret(name)) summary.paymentBeta = true;
    }
    summary.paymentsOffered = state.hasPayments && !state.edgePayments;
    // The webhook address is built from the live one, so it cannot exist earlier.
    if (liveAddress) summary.webhookUrl = stripeWebhookAddress(cloud, *liveAddress);
    summary.adminOffered = state.isAdmin;
    return summary;
}

Json toJson(const ServicesSummary& summary) {
    Json required = Json::array();
    for (const auto& key : summary.requiredKeys) required.push_back({{"name", key.name}, {"saved", key.saved}});
    return {{"requiredKeys", std::move(required)},
            {"missingKeys", summary.missingKeys},
            {"paymentBeta", summary.paymentBeta},
            {"paymentsOffered", summary.paymentsOffered},
            {"webhookUrl", orNull(summary.webhookUrl)},
            {"adminOffered", summary.adminOffered}};
}

}  // namespace lumra::app
