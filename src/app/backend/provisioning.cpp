/*
 * Polls the service until a product's backend is active and returns its address and key. The same
 * POST is sent again on each round, so asking for the backend and asking whether it is ready are
 * one request. A round ends in credentials, in a failure, or in a pause before the next one. Stop,
 * the deadline and a count of consecutive network errors bound the loop.
 */
#include "app/backend/provisioning.h"

#include <nlohmann/json.hpp>

#include "app/backend/backend_pause.h"
#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/response_error.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

// The credentials of an "active" answer; an empty or missing text counts as
// missing.
Result<BackendCredentials> activeCredentials(const nlohmann::json& body) {
    BackendCredentials credentials;
    const auto url = body.find("url");
    const auto anonKey = body.find("anonKey");
    if (url == body.end() || !url->is_string() || anonKey == body.end() || !anonKey->is_string())
        return fail(std::string(kProvisionNoCredentials));
    // Takes the address and key over as sent; empty ones are turned away just below, so a success
    // carries both.
    credentials.connection = {url->get<std::string>(), anonKey->get<std::string>()};
    if (credentials.connection.url.empty() || credentials.connection.anonKey.empty())
        return fail(std::string(kProvisionNoCredentials));
    const auto created = body.find("created");
    // A number or a text such as "true" leaves this false without failing the call.
    credentials.created = created != body.end() && created->is_boolean() && created->get<bool>();
    return credentials;
}

}  // namespace

Result<BackendCredentials> provisionBackend(const BackendContext& context, std::string_view clientId, bool anonymous,
                                            std::string_view productName, const ProvisionTiming& timing) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return fail(headers.error());
    const HttpRequest request{
        .method = "POST",
        .url = context.cloud.url(endpoints::kBackendProvision),
        .headers = std::move(headers).value(),
        .body = jsonText({{"clientId", clientId}, {"auth", {{"anonymous", anonymous}}}, {"productName", productName}}),
        .timeout = timing.requestTimeout,
    };
    // Set once before the first request, so it bounds all rounds and pauses together.
    const auto deadline = context.clock.now() + timing.deadline;
    const auto pastDeadline = [&] { return context.clock.now() > deadline; };
    int networkErrorsInARow = 0;

    while (true) {
        if (context.stop.stop_requested()) return fail(std::string(kProvisionStopped));
        const auto result = context.http.send(request);
        // Stop may have come while the request was under way; its result is then dropped, even an
        // active one.
        if (context.stop.stop_requested()) return fail(std::string(kProvisionStopped));

        if (const auto* error = std::get_if<TransportError>(&result)) {
            // With the default of 6, the seventh error in a row fails. At 30 s per time-out and 6
            // s per pause that is about 246 s, well before the 600 s deadline.
            if (++networkErrorsInARow > timing.maxNetworkErrorsInARow || pastDeadline()) return fail(error->message);
        } else {
            // Any HTTP answer breaks the row, a refusal or a 202 included.
            networkErrorsInARow = 0;
            const auto& response = std::get<HttpResponse>(result);
            // A 202 skips the body and goes straight to the deadline check.
            if (response.status != 202) {
                if (!response.successful()) return raiseResponseError(response, kProvisionRefused);
                const auto body = nlohmann::json::parse(response.body, nullptr, false);
                // A success that is no JSON object is a broken service, not a
                // backend still being made: waiting ten minutes on it helps
                // nobody.
                if (!body.is_object()) return raiseResponseError(response, kProvisionRefused);
                const auto status = body.find("status");
                if (status != body.end() && status->is_string() && status->get<std::string>() == "active")
                    return activeCredentials(body);
            }
            // Checked only after the answer was judged, so an active answer that arrives late
            // still succeeds.
            if (pastDeadline()) return fail(std::string(kProvisionTimedOut));
        }

        if (!pauseUnlessStopped(context.clock, context.stop, timing.retryPause))
            return fail(std::string(kProvisionStopped));
    }
}

}  // namespace lumra::app
