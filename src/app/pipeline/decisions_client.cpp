/*
 * Files a specification approval with the cloud service, asks for its status and settles it, as
 * JSON over HTTP. Each call builds its headers from the session's current token and returns early
 * when that fails, and the same client id ties the three calls together. Only the status query
 * looks at the response; it folds failures into Unknown, which the approval poll treats like
 * Pending.
 */
#include "app/pipeline/decisions_client.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "app/prompts/spec_block.h"
#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/url_encoding.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

// Short enough that a stalled service never holds the approval poll, which
// asks every few seconds, for long.
constexpr std::chrono::milliseconds kDecisionTimeout{10000};

// The match is exact, so "Approved" with a capital gives Unknown. The type is tested first because
// get_ref throws on a value that is not a string.
DecisionStatus statusNamed(const nlohmann::json& value) {
    if (!value.is_string()) return DecisionStatus::Unknown;
    const auto& name = value.get_ref<const std::string&>();
    if (name == "pending") return DecisionStatus::Pending;
    if (name == "approved") return DecisionStatus::Approved;
    if (name == "rejected") return DecisionStatus::Rejected;
    if (name == "cancelled") return DecisionStatus::Cancelled;
    return DecisionStatus::Unknown;
}

}  // namespace

void DecisionsClient::create(const RemoteApproval& approval) const {
    auto headers = cloudJsonHeaders(session_.get().lumraToken);
    if (!headers.ok()) return;
    const nlohmann::json record{{"clientId", approval.clientId},
                                {"kind", "spec_approval"},
                                {"idea", approval.idea},
                                {"spec", stripStructuredBlocks(approval.spec)}};
    // The result is dropped, so the caller cannot tell whether the decision was filed.
    static_cast<void>(http_.send({
        .method = "POST",
        .url = cloud_.url(endpoints::kDecisions),
        .headers = std::move(headers).value(),
        .body = jsonText(record),
        .timeout = kDecisionTimeout,
    }));
}

DecisionStatus DecisionsClient::status(std::string_view clientId) const {
    auto headers = cloudAuthHeaders(session_.get().lumraToken);
    if (!headers.ok()) return DecisionStatus::Unknown;
    const auto result = http_.send({
        .method = "GET",
        .url = cloud_.url(endpoints::decision(encodeUriComponent(clientId))),
        .headers = std::move(headers).value(),
        .timeout = kDecisionTimeout,
    });
    // get_if gives null when the send produced no response, so a failed transport and an error
    // status end in the same answer.
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return DecisionStatus::Unknown;
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return DecisionStatus::Unknown;
    const auto found = body.find("status");
    return found == body.end() ? DecisionStatus::Unknown : statusNamed(*found);
}

void DecisionsClient::settle(std::string_view clientId, DecisionAnswer answer) const {
    auto headers = cloudJsonHeaders(session_.get().lumraToken);
    if (!headers.ok()) return;
    // The service knows the settled states by these words; a desktop answer is never sent as
    // "rejected".
    const nlohmann::json body{{"status", answer == DecisionAnswer::Approved ? "approved" : "cancelled"}};
    static_cast<void>(http_.send({
        .method = "PATCH",
        .url = cloud_.url(endpoints::decision(encodeUriComponent(clientId))),
        .headers = std::move(headers).value(),
        .body = jsonText(body),
        .timeout = kDecisionTimeout,
    }));
}

}  // namespace lumra::app
