/*
 * Sends a product's backend settings to the service and prepares the values that go with them.
 * Saving a secret, configuring payments and requesting an admin link share postServiceRequest,
 * which hands back any HTTP answer, so each caller judges the status itself. For a refusal, each
 * passes its own function that maps status, error and code to a fixed text. The two calls that
 * send secrets also mask them in the refusal's message. amountCents, previewPort and
 * stripeWebhookAddress send nothing; they turn typed text and addresses into usable values.
 */
#include "app/backend/service_requests.h"

#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/response_error.h"
#include "app/cloud/url_encoding.h"
#include "app/pipeline/gates/fixed_pattern.h"
#include "app/workspace/unicode_text.h"
#include "common/ascii_case.h"
#include "common/json_text.h"

namespace lumra::app {
namespace {

// More whole units than any subscription price; keeps the cents far from
// overflowing.
constexpr std::size_t kLongestWholeAmount = 12;
constexpr int kHighestPort = 65535;
constexpr std::string_view kHiddenSecret = "***";

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text too. amountCents relies on that for "12." and ".50", while previewPort
// tests for empty first.
bool onlyDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isAsciiDigit); }

// Sends `body` to `path` and answers the service's answer, whatever its
// status, or the transport's text.
Result<HttpResponse> postServiceRequest(const BackendContext& context, std::string_view path,
                                        const nlohmann::json& body) {
    auto headers = cloudJsonHeaders(context.lumraToken);
    if (!headers.ok()) return fail(headers.error());
    auto result = context.http.send({
        .method = "POST",
        .url = context.cloud.url(path),
        .headers = std::move(headers).value(),
        .body = jsonText(body),
    });
    if (const auto* error = std::get_if<TransportError>(&result)) return fail(error->message);
    // The variant holds the response here, since the transport error has already returned.
    return std::get<HttpResponse>(std::move(result));
}

// Only the status matters here. The unnamed parameters keep the signature the same as that of the
// other refusal functions.
std::optional<std::string> secretRefusal(long status, const std::optional<std::string>&,
                                         const std::optional<std::string>&) {
    if (status == 404) return std::string(kFeatureUnavailable);
    if (status == 409) return std::string(kBackendNotReady);
    return std::nullopt;
}

// The 404 and 409 checks come first, so the key text is given only under other statuses. An
// explicit code is enough by itself; without it, a 502 counts only when its error text mentions a
// key, in either language and any letter case.
std::optional<std::string> paymentsRefusal(long status, const std::optional<std::string>& error,
                                           const std::optional<std::string>& code) {
    // Static, so the pattern is built on the first call and reused.
    static const JsRegex speaksOfKey = fixedPattern("anahtar|key", "i");
    if (status == 404) return std::string(kNoBackend);
    if (status == 409) return std::string(kBackendNotReady);
    if (code == "stripe_key_invalid" || (status == 502 && error && speaksOfKey.test(*error)))
        return std::string(kStripeKeyInvalid);
    return std::nullopt;
}

std::optional<std::string> adminLinkRefusal(long status, const std::optional<std::string>& error,
                                            const std::optional<std::string>& code) {
    if (status == 404) return std::string(kNoBackend);
    if (status != 409) return std::nullopt;
    // Two situations share 409. The marker "not_deployed" is accepted in either field, and any
    // other 409 means the backend is not ready.
    return std::string(code == "not_deployed" || error == "not_deployed" ? kNotDeployed : kBackendNotReady);
}

// A service that quotes a refused key in its error text must not carry the
// key into what the user sees or a log keeps.
Error withoutSecrets(Error error, std::initializer_list<std::string_view> secrets) {
    for (const auto secret : secrets) {
        // An empty text is found at every position, so the loop below would keep inserting stars
        // without end.
        if (secret.empty()) continue;
        for (auto at = error.message.find(secret); at != std::string::npos;
             at = error.message.find(secret, at + kHiddenSecret.size()))
            error.message.replace(at, secret.size(), kHiddenSecret);
    }
    return error;
}

// Lowers only `text`, so `prefix` must already be in lower case.
bool startsWithCaseless(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != prefix[i]) return false;
    }
    return true;
}

bool isWebLink(std::string_view link) {
    // The host test turns away a link that has a web scheme but no host after it.
    return (startsWithCaseless(link, "http://") || startsWithCaseless(link, "https://")) &&
           !hostOfUrl(link).empty();
}

std::optional<std::string> linkOf(const std::string& body) {
    const auto answer = nlohmann::json::parse(body, nullptr, false);
    if (!answer.is_object()) return std::nullopt;
    const auto link = answer.find("link");
    if (link == answer.end() || !link->is_string()) return std::nullopt;
    return link->get<std::string>();
}

}  // namespace

Status saveFunctionSecret(const BackendContext& context, std::string_view clientId, std::string_view name,
                          std::string_view value) {
    // The trimmed form is both sent and masked, so the mask fits the text the service received.
    const std::string secret = trimmed(value);
    const auto response = postServiceRequest(context, endpoints::kBackendFunctionSecrets,
                                             {{"clientId", clientId}, {"secretName", name}, {"secretValue", secret}});
    if (!response.ok()) return fail(response.error());
    if (response.value().successful()) return success();
    return withoutSecrets(raiseResponseError(response.value(), kSecretRefused, secretRefusal), {secret});
}

// Works on digits alone, with no floating point. "12,345" becomes "12.345": the whole part gives
// 12, two fraction digits make 1234, and the third digit 5 rounds up to 1235. Signs, inner spaces
// and other characters give no amount.
std::optional<long long> amountCents(std::string_view typed) {
    std::string text = trimmed(typed);
    // Comma and point both count as the decimal mark, so "1,234" is 1.234 and yields 123 cents.
    std::replace(text.begin(), text.end(), ',', '.');
    const auto point = text.find('.');
    const std::string_view whole = std::string_view(text).substr(0, point);
    // A second mark stays in this part and fails the digit test, so "1.234,50" is refused rather
    // than misread.
    const std::string_view fraction =
        point == std::string::npos ? std::string_view() : std::string_view(text).substr(point + 1);
    // Refuses an empty text and a lone mark. One side may be missing: ".5" goes on as 50 cents.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (!onlyDigits(whole) || !onlyDigits(fraction) || whole.size() > kLongestWholeAmount) return std::nullopt;

    long long cents = 0;
    for (const char digit : whole) cents = cents * 10 + (digit - '0');
    // Missing fraction digits count as zero, so "7" and "7.0" both give 700.
    for (std::size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // Only the third digit decides the rounding, and the carry reaches the whole part: "0.995"
    // gives 100.
    if (fraction.size() > 2 && fraction[2] >= '5') ++cents;
    // Tested after rounding, so an amount that rounds up to the minimum is accepted.
    if (cents < kMinAmountCents) return std::nullopt;
    return cents;
}

Status configurePayments(const BackendContext& context, std::string_view clientId, const PaymentsConfig& config) {
    // Local copies, because the same trimmed texts are needed again for masking if the service
    // refuses.
    const std::string stripeSecret = trimmed(config.stripeSecret);
    const std::string webhookSecret = trimmed(config.webhookSecret);
    const auto response = postServiceRequest(context, endpoints::kBackendPaymentsConfig,
                                             {{"clientId", clientId},
                                              {"stripeSecret", stripeSecret},
                                              {"stripeWebhookSecret", webhookSecret},
                                              {"amountCents", config.amountCents},
                                              {"currency", enumName(config.currency)},
                                              {"interval", enumName(config.interval)}});
    if (!response.ok()) return fail(response.error());
    if (response.value().successful()) return success();
    // Both secrets are masked, since the service received both and may quote either.
    return withoutSecrets(raiseResponseError(response.value(), kPaymentsRefused, paymentsRefusal),
                          {stripeSecret, webhookSecret});
}

std::optional<std::string> stripeWebhookAddress(const CloudService& cloud, std::string_view liveUrl) {
    // Without a host there is no label to build the address from.
    if (hostOfUrl(liveUrl).empty()) return std::nullopt;
    // The label is lowered before encoding, so the letter case of the live address does not change
    // the result.
    return cloud.url(endpoints::stripeWebhook(encodeUriComponent(asciiLower(firstHostLabel(liveUrl)))));
}

int previewPort(std::string_view previewAddress) {
    const auto scheme = previewAddress.find("://");
    if (scheme == std::string_view::npos) return kDefaultPreviewPort;
    std::string_view authority = previewAddress.substr(scheme + 3);
    // Done first, so that a colon or "@" in the path or query is not taken for part of the host.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Drops user data, whose colon would otherwise look like a port mark.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // Drops a bracketed IPv6 host with its colons: "[::1]:3000" leaves ":3000", and a bare "[::1]"
    // leaves nothing and so gives the default.
    if (const auto bracket = authority.rfind(']'); bracket != std::string_view::npos)
        authority.remove_prefix(bracket + 1);
    const auto colon = authority.rfind(':');
    if (colon == std::string_view::npos) return kDefaultPreviewPort;
    const std::string_view digits = authority.substr(colon + 1);
    // At most five digits also keeps stoi within the range of int, so it cannot throw.
    if (digits.empty() || digits.size() > 5 || !onlyDigits(digits)) return kDefaultPreviewPort;
    const int port = std::stoi(std::string(digits));
    // "0" and "99999" pass the digit test and fall back to the default here.
    return port >= 1 && port <= kHighestPort ? port : kDefaultPreviewPort;
}

Result<std::string> requestAdminLink(const BackendContext& context, std::string_view clientId,
                                     const AdminTarget& target) {
    nlohmann::json body{{"clientId", clientId}};
    // A port is sent only for a preview; a live target carries none.
    if (const auto* preview = std::get_if<AdminPreview>(&target)) {
        body["target"] = "preview";
        body["port"] = preview->port;
    } else {
        body["target"] = "live";
    }
    const auto response = postServiceRequest(context, endpoints::kBackendAdminLink, body);
    if (!response.ok()) return fail(response.error());
    if (!response.value().successful())
        return raiseResponseError(response.value(), kAdminLinkRefused, adminLinkRefusal);
    auto link = linkOf(response.value().body);
    // A successful status is not enough: a body without a web link counts as a failure of its own.
    if (!link || !isWebLink(*link)) return fail(std::string(kAdminLinkInvalid));
    return std::move(*link);
}

}  // namespace lumra::app
