#include "app/account/balance.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/cloud/cloud_endpoints.h"
#include "app/cloud/cloud_headers.h"

namespace lumra::app {

BalanceTone balanceTone(std::int64_t micros) {
    if (micros < 10'000'000) return BalanceTone::Danger;
    if (micros < 50'000'000) return BalanceTone::Warning;
    return BalanceTone::Positive;
}

std::optional<std::int64_t> fetchBalance(const SessionData& session, const CloudService& cloud,
                                         const HttpClient& http) {
    const auto headers = cloudAuthHeaders(session.lumraToken);
    if (!headers) return std::nullopt;
    const auto result = http.send({.method = "GET", .url = cloud.url(endpoints::kAccountBalance), .headers = headers.value()});
    const auto* response = std::get_if<HttpResponse>(&result);
    if (!response || !response->successful()) return std::nullopt;

    const auto body = nlohmann::json::parse(response->body, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const auto micros = body.find("balanceMicros");
    if (micros == body.end()) return 0;
    if (micros->is_number_unsigned() && micros->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
    if (micros->is_number_integer()) return micros->get<std::int64_t>();
    if (micros->is_number_float() && std::isfinite(micros->get<double>()) &&
        std::fabs(micros->get<double>()) < 9e18)
        return std::llround(micros->get<double>());
    return std::nullopt;
}

}  // namespace lumra::app
