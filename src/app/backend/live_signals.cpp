/*
 * Reads a live product's health and numbers from the service and turns loosely typed JSON into
 * plain structs. Each fetch builds its headers first and gives up without a request if that fails,
 * then checks the transport, the status and that the body is an object. Small readers then take
 * one member each and replace a missing or mistyped one with a default, so one bad member does not
 * spoil the rest. fetchBackendErrors is a view on fetchBackendMetrics and sends the same request.
 */
#include "app/backend/live_signals.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"
#include "app/cloud/response_error.h"
#include "app/cloud/url_encoding.h"
#include "common/ascii_case.h"
#include "common/iso_instant.h"

namespace lumra::app {
namespace {

constexpr std::string_view kMetricsRefused = "Metrikler alınamadı";

std::string productQuery(std::string_view path, std::string_view clientId) {
    // The id is encoded so that a character such as "&" in it cannot end the parameter.
    return std::string(path) + "?clientId=" + encodeUriComponent(clientId);
}

std::string textOr(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A number member as a whole count; anything else (a string, a missing
// member, a negative or non-finite number) is 0.
long long countOf(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number()) return 0;
    // The parser stores whole numbers without a minus sign as unsigned, so this case comes first.
    // A value above the long long maximum becomes 0 instead of turning negative in the cast.
    if (found->is_number_unsigned()) {
        const auto count = found->get<std::uint64_t>();
        return count <= static_cast<std::uint64_t>(std::numeric_limits<long long>::max()) ? static_cast<long long>(count)
                                                                                          : 0;
    }
    // Parsed negative numbers arrive here, so -3 becomes 0.
    if (found->is_number_integer()) return std::max(found->get<long long>(), 0LL);
    const double count = found->get<double>();
    // Casting a double outside the range of long long is undefined; 9.2e18 lies just below that
    // limit of about 9.22e18. NaN fails the comparison and gives 0, and 12.9 is cut to 12.
    return count >= 0 && count < 9.2e18 ? static_cast<long long>(count) : 0;
}

// Unlike countOf, this keeps fractions and negative amounts.
double amountOf(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_number()) return 0;
    const double amount = found->get<double>();
    return std::isfinite(amount) ? amount : 0;
}

// Revenue only in a currency the panel has a sign for; any other is no
// revenue rather than an amount shown with the wrong sign.
std::optional<Revenue> revenueOf(const nlohmann::json& body) {
    const auto found = body.find("revenue");
    if (found == body.end() || !found->is_object()) return std::nullopt;
    // The name table is in small letters, so "EUR" is lowered to "eur" and found, while "GBP" has
    // no entry and drops the whole revenue.
    const auto currency = enumFromName<Currency>(asciiLower(textOr(*found, "currency")));
    if (!currency) return std::nullopt;
    return Revenue{*currency, amountOf(*found, "mrr"), countOf(*found, "activeSubscribers"),
                   amountOf(*found, "churnRate")};
}

std::vector<TableCount> tablesOf(const nlohmann::json& body) {
    std::vector<TableCount> tables;
    const auto found = body.find("tables");
    if (found == body.end() || !found->is_array()) return tables;
    for (const auto& entry : *found) {
        if (!entry.is_object()) continue;
        const auto name = entry.find("name");
        if (name == entry.end() || !name->is_string()) continue;
        // A table without a usable count is still listed, with 0.
        tables.push_back({name->get<std::string>(), countOf(entry, "count")});
    }
    return tables;
}

// None and an empty list differ: none means the answer held no list, empty means a list without
// usable entries.
std::optional<std::vector<ErrorGroup>> errorsOf(const nlohmann::json& body) {
    const auto found = body.find("errors");
    if (found == body.end() || !found->is_array()) return std::nullopt;
    std::vector<ErrorGroup> groups;
    groups.reserve(found->size());
    for (const auto& entry : *found) {
        if (!entry.is_object()) continue;
        const auto message = entry.find("message");
        if (message == entry.end() || !message->is_string()) continue;
        const auto lastAt = entry.find("lastAt");
        // A missing or unreadable time leaves just that field empty; the group itself is kept.
        groups.push_back({textOr(entry, "flow"), message->get<std::string>(), countOf(entry, "count"),
                          lastAt != entry.end() && lastAt->is_string() ? parseIsoInstant(lastAt->get<std::string>())
                                                                       : std::nullopt});
    }
    return groups;
}

}  // namespace

std::optional<BackendHealth> fetchBackendHealth(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return std::nullopt;
    const auto result = context.http.send({
        .method = "GET",
        .url = context.cloud.url(productQuery(endpoints::kBackendHealth, clientId)),
        .headers = std::move(headers).value(),
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return std::nullopt;
    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    // Text that is not JSON parses to a discarded value, which is no object, so it ends here too.
    if (!body.is_object()) return std::nullopt;
    BackendHealth health;
    const auto deployed = body.find("deployed");
    // The type is tested before get<bool>(), which throws on any other type.
    health.deployed = deployed != body.end() && deployed->is_boolean() && deployed->get<bool>();
    const auto state = textOr(body, "health");
    health.health = state == "healthy" ? LiveHealth::Healthy : state == "down" ? LiveHealth::Down : LiveHealth::Other;
    return health;
}

Result<BackendMetrics> fetchBackendMetrics(const BackendContext& context, std::string_view clientId) {
    auto headers = cloudAuthHeaders(context.lumraToken);
    if (!headers.ok()) return fail(headers.error());
    const auto result = context.http.send({
        .method = "GET",
        .url = context.cloud.url(productQuery(endpoints::kBackendMetrics, clientId)),
        .headers = std::move(headers).value(),
    });
    if (const auto* error = std::get_if<TransportError>(&result)) return fail(error->message);
    const auto& response = std::get<HttpResponse>(result);
    if (!response.successful()) return raiseResponseError(response, kMetricsRefused);
    const auto body = nlohmann::json::parse(response.body, nullptr, false);
    // A successful status with an unusable body takes the same error path as a refusal, so callers
    // have one kind of failure to handle.
    if (!body.is_object()) return raiseResponseError(response, kMetricsRefused);
    return BackendMetrics{
        .users = countOf(body, "users"),
        .newUsers7d = countOf(body, "newUsers7d"),
        .revenue = revenueOf(body),
        .tables = tablesOf(body),
        .errors = errorsOf(body),
    };
}

Result<std::vector<ErrorGroup>> fetchBackendErrors(const BackendContext& context, std::string_view clientId) {
    auto metrics = fetchBackendMetrics(context, clientId);
    if (!metrics.ok()) return fail(metrics.error());
    // Callers of this function cannot tell an unavailable list from an empty one; those who need
    // the difference read the metrics' errors member.
    return std::move(metrics).value().errors.value_or(std::vector<ErrorGroup>{});
}

}  // namespace lumra::app
