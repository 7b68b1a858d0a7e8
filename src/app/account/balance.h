#pragma once

#include <cstdint>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "app/cloud/cloud_service.h"
#include "app/cloud/http_client.h"
#include "app/cloud/session_data.h"
#include "common/enum_names.h"

namespace lumra::app {

// How a balance reads at a glance: below 10 USD it is running out, below 50
// USD it is getting low.
enum class BalanceTone { Danger, Warning, Positive };
BalanceTone balanceTone(std::int64_t micros);

// A build usually costs a few dollars; below this the specification's review
// warns that the balance may run out midway.
inline constexpr std::int64_t kLowBuildBalanceMicros = 2'000'000;

// The account's balance in micro-dollars. None without a token (nothing is
// asked), on a status other than 2xx, a network failure or a body that is
// not a JSON object with a numeric (or absent, read as 0) `balanceMicros`.
std::optional<std::int64_t> fetchBalance(const SessionData& session, const CloudService& cloud,
                                         const HttpClient& http);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::BalanceTone> {
    static constexpr std::array<std::pair<app::BalanceTone, std::string_view>, 3> table{{
        {app::BalanceTone::Danger, "danger"}, {app::BalanceTone::Warning, "warning"}, {app::BalanceTone::Positive, "positive"}}};
};

}  // namespace lumra
