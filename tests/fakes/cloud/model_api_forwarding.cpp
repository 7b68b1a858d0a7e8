#include "model_api_forwarding.h"

#include <httplib.h>

#include <array>

#include "app/cloud/url_encoding.h"
#include "standin_answers.h"

namespace lumra::fakes {
namespace {

using namespace std::chrono_literals;

// Bounds a relayed request; a model run the fake holds back ends well before.
constexpr auto kModelApiLimit = 300s;

// Headers that describe the connection to the stand-in rather than the
// request are not relayed, nor the account's credentials: the service talks
// to the model API with a key of its own.
bool relayed(const std::string& lowerCaseName) {
    static constexpr std::array<std::string_view, 7> kNotRelayed{
        "host", "content-length", "connection", "transfer-encoding", "accept-encoding", "x-api-key", "authorization"};
    return std::ranges::find(kNotRelayed, lowerCaseName) == kNotRelayed.end();
}

StandInOutcome modelApiError(int status, const std::string& type, const std::string& message) {
    return StandInOutcome::json(status, {{"type", "error"}, {"error", {{"type", type}, {"message", message}}}});
}

std::string targetOf(const RecordedRequest& request) {
    // "/api/v1/messages" is the model API's "/v1/messages".
    std::string target = request.path.substr(std::string_view("/api").size());
    char separator = '?';
    for (const auto& [name, value] : request.query) {
        target += separator + app::encodeUriComponent(name) + "=" + app::encodeUriComponent(value);
        separator = '&';
    }
    return target;
}

}  // namespace

StandInOutcome forwardToModelApi(const std::string& modelApiUrl, const RecordedRequest& request) {
    if (!signedIn(request)) return modelApiError(401, "authentication_error", "x-api-key required");
    if (modelApiUrl.empty()) return modelApiError(503, "api_error", "the stand-in has no model API to relay to");

    httplib::Client client(modelApiUrl);
    client.set_connection_timeout(5s);
    client.set_read_timeout(kModelApiLimit);
    client.set_write_timeout(30s);
    // The target's query is encoded already.
    client.set_url_encode(false);
    httplib::Request relay;
    relay.method = request.method;
    relay.path = targetOf(request);
    relay.body = request.body;
    for (const auto& [name, value] : request.headers)
        if (relayed(name)) relay.headers.emplace(name, value);

    const httplib::Result answer = client.send(relay);
    if (!answer)
        return modelApiError(502, "api_error", "the model API did not answer: " + httplib::to_string(answer.error()));
    return StandInOutcome{answer->status, answer->body, answer->get_header_value("Content-Type")};
}

}  // namespace lumra::fakes
