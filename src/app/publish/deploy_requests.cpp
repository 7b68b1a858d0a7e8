/*
 * Sends the publish calls to the service over HTTP and turns its JSON answers into typed results.
 * Each call first builds its headers from the token in the context and stops there when that
 * fails, so no request goes out without them. The upload reports failures as machine codes, while
 * the slug check and the verification fold theirs into Unknown or an empty list. Answers are
 * parsed without exceptions, and a member's type is checked before it is read, because nlohmann's
 * get throws on a wrong type. Nothing is kept between calls.
 */
#include "app/publish/deploy_requests.h"

#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/fetch_with_timeout.h"
#include "app/cloud/response_error.h"
#include "app/cloud/url_encoding.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

// Handed to fetchWithTimeout for an upload that ends without an answer. The header promises both
// codes to callers, so they cannot be renamed here alone.
const TransportCodes kDeployTransport{"deploy-timeout", "deploy-network"};

Result<HttpHeaders> jsonPostHeaders(const BackendContext& context) {
    return cloudAuthHeaders(context.lumraToken, {{"content-type", "application/json"}});
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Changes only A to Z; the bytes of other UTF-8 characters pass through as they are.
std::string asciiLowerCase(std::string_view text) {
    std::string lower(text);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The service names its refusals in free text; the first rule that matches
// decides, so the order matters ("payload too large" is a size refusal even
// when it mentions a slug).
std::string deployFailureCode(long status, std::string_view error) {
    // Status and text must both match: a 402 with other text goes on through the rules below and
    // may end as "deploy-failed-402".
    if (status == 402 && contains(error, "ship_required")) return "ship-required";
    if (status == 503 && contains(error, "deploy_state_unknown")) return "deploy-state-unknown";
    // The one rule compared without case, so "files[3].Path Invalid" matches as well.
    if (contains(asciiLowerCase(error), ".path invalid")) return "unsupported-file";
    if (contains(error, "too many files")) return "too-many-files";
    if (contains(error, "too large")) return "too-large";
    if (contains(error, "index.html required")) return "no-index";
    if (contains(error, "files empty")) return "dist-empty";
    // The bare word "slug" is a weak sign, so it counts only with a 400. A 409 that mentions a
    // slug, and matches no rule above, becomes "deploy-failed-409".
    if (status == 400 && contains(error, "slug")) return "slug-invalid";
    return "deploy-failed-" + std::to_string(status);
}

// The string entries of the list `name` of an answer; anything else in it is
// skipped.
std::vector<std::string> stringEntries(const nlohmann::json& body, const char* name) {
    std::vector<std::string> entries;
    const auto list = body.find(name);
    // A missing list and a member of another type both read as no entries, so an answer without
    // warnings needs no special case.
    if (list == body.end() || !list->is_array()) return entries;
    for (const auto& entry : *list)
        if (entry.is_string()) entries.push_back(entry.get<std::string>());
    return entries;
}

// The upload body is written directly: the files' Base64 text may run to
// tens of megabytes and is not copied into a JSON document first. Every
// other value may carry damaged text (a path from the disk) and goes
// through jsonText.
std::string deployBody(const DeployRequest& request) {
    // An estimate that spares the large body repeated reallocation. The 40 per file covers the
    // fixed keys, quotes, braces and comma, about 31 characters, and leaves a little for escapes.
    // The string still grows if the estimate falls short.
    std::size_t size = 256 + request.idea.size();
    for (const auto& file : request.files) size += file.path.size() + file.contentBase64.size() + 40;
    std::string body;
    body.reserve(size);
    body += "{\"clientId\":" + jsonText(request.clientId);
    body += ",\"idea\":" + jsonText(request.idea);
    // A missing slug is sent as an explicit null, whereas `anonymous` is left out altogether when
    // it is false.
    body += ",\"slug\":" + (request.slug ? jsonText(*request.slug) : std::string("null"));
    if (request.anonymous) body += ",\"anonymous\":true";
    body += ",\"files\":[";
    // Commas go before every file but the first, so an empty list still gives valid JSON:
    // "files":[].
    bool first = true;
    for (const auto& file : request.files) {
        if (!first) body += ',';
        first = false;
        body += "{\"path\":" + jsonText(file.path) + ",\"contentBase64\":";
        appendJsonString(body, file.contentBase64);
        body += '}';
    }
    body += "]}";
    return body;
}

}  // namespace

SlugAvailability checkSlug(const BackendContext& context, std::string_view clientId, std::string_view slug,
                           std::chrono::milliseconds timeout) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return SlugAvailability::Unknown;
    // Sent without transport codes, unlike the upload: a timeout and a network error both end as
    // Unknown here.
    const auto result = context.http.send({
        .method = "GET",
        .url = context.cloud.url(std::string(endpoints::kDeployCheck) + "?slug=" + encodeUriComponent(slug) +
                                 "&clientId=" + encodeUriComponent(clientId)),
        .headers = std::move(headers).value(),
        .timeout = timeout,
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return SlugAvailability::Unknown;
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // fails the next check.
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return SlugAvailability::Unknown;
    const auto available = body.find("available");
    if (available == body.end() || !available->is_boolean()) return SlugAvailability::Unknown;
    if (available->get<bool>()) return SlugAvailability::Available;
    const auto reason = body.find("reason");
    // Only the exact reason "invalid" means the name itself is refused. A missing, mistyped or
    // different reason still counts as Taken, because `available` was false.
    const bool invalid = reason != body.end() && reason->is_string() && reason->get<std::string>() == "invalid";
    return invalid ? SlugAvailability::Invalid : SlugAvailability::Taken;
}

Result<DeployAnswer> uploadDeploy(const BackendContext& context, const DeployRequest& request,
                                  std::chrono::milliseconds timeout) {
    auto headers = jsonPostHeaders(context);
    if (!headers.ok()) return fail(headers.error());
    auto result = fetchWithTimeout(context.http,
                                   {
                                       .method = "POST",
                                       .url = context.cloud.url(endpoints::kDeploy),
                                       .headers = std::move(headers).value(),
                                       .body = deployBody(request),
                                   },
                                   timeout, kDeployTransport);
    if (!result.ok()) return fail(result.error());
    const auto& response = result.value();
    // A refusal without error text is mapped as an empty string, which matches none of the text
    // rules, so a bare 500 becomes "deploy-failed-500".
    if (!response.successful())
        return raiseResponseError(response, "",
                                  [](long status, const std::optional<std::string>& error,
                                     const std::optional<std::string>&) -> std::optional<std::string> {
                                      return deployFailureCode(status, error.value_or(""));
                                  });

    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    if (!body.is_object()) return fail("no-url");
    const auto url = body.find("url");
    if (url == body.end() || !url->is_string() || !url->get<std::string>().starts_with("https://"))
        return fail("no-url");
    return DeployAnswer{url->get<std::string>(), stringEntries(body, "warnings")};
}

std::vector<std::string> verifyDeploy(const BackendContext& context, std::string_view clientId,
                                      std::chrono::milliseconds timeout) {
    auto headers = jsonPostHeaders(context);
    // An empty list therefore means either no warnings or no usable answer; callers cannot tell
    // the two apart.
    if (!headers.ok()) return {};
    const auto result = context.http.send({
        .method = "POST",
        .url = context.cloud.url(endpoints::kDeployVerify),
        .headers = std::move(headers).value(),
        .body = jsonText({{"clientId", clientId}}),
        .timeout = timeout,
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return {};
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return {};
    return stringEntries(body, "warnings");
}

}  // namespace lumra::app
