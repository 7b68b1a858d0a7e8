#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backend/backend_context.h"
#include "common/enum_names.h"
#include "common/result.h"

namespace lumra::app {

enum class LiveHealth { Healthy, Down, Other };

// GET /api/backend/health: whether the product is published and how its live
// site answers.
struct BackendHealth {
    bool deployed = false;
    LiveHealth health = LiveHealth::Other;
};

// None without a token, on any failure or an answer that is not an object.
std::optional<BackendHealth> fetchBackendHealth(const BackendContext& context, std::string_view clientId);

// One group of errors the live product logged.
struct ErrorGroup {
    std::string flow;  // empty when the log names none
    std::string message;
    long long count = 0;                  // occurrences in the last 7 days
    std::optional<std::int64_t> lastAtMs;  // the last occurrence, when the service gave a readable time
    bool operator==(const ErrorGroup&) const = default;
};

// Records in one of the product's tables.
struct TableCount {
    std::string name;
    long long count = 0;
    bool operator==(const TableCount&) const = default;
};

enum class Currency { Usd, Eur, Try };

struct Revenue {
    Currency currency = Currency::Usd;
    double mrr = 0;
    long long activeSubscribers = 0;
    double churnRate = 0;  // a fraction
    bool operator==(const Revenue&) const = default;
};

// GET /api/backend/metrics: the live product's numbers.
struct BackendMetrics {
    long long users = 0;
    long long newUsers7d = 0;
    // None unless the service sent an object in one of the three currencies
    // (any case): an amount is never shown with a sign it was not meant for.
    std::optional<Revenue> revenue;
    std::vector<TableCount> tables;  // entries without a text name are skipped
    // None when the service has none (null) or sent something that is not a
    // list; entries that are not objects with a text message are skipped.
    std::optional<std::vector<ErrorGroup>> errors;
    bool operator==(const BackendMetrics&) const = default;
};

// A refusal fails with the answer's `error` (or "Metrikler alınamadı") and
// the status, no answer with the transport's text, a missing token with
// "lumra-auth-required", and an answer that is not a JSON object as a
// refusal of its status. Members of the wrong type keep their defaults.
Result<BackendMetrics> fetchBackendMetrics(const BackendContext& context, std::string_view clientId);

// The error groups of the metrics as listed (none available is an empty list).
Result<std::vector<ErrorGroup>> fetchBackendErrors(const BackendContext& context, std::string_view clientId);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::Currency> {
    static constexpr std::array<std::pair<app::Currency, std::string_view>, 3> table{{
        {app::Currency::Usd, "usd"}, {app::Currency::Eur, "eur"}, {app::Currency::Try, "try"}}};
};

}  // namespace lumra
