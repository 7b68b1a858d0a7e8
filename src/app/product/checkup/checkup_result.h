#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/state_json.h"
#include "common/enum_names.h"

namespace lumra::app {

// What the cloud service's checkup of a published product found: an overall
// verdict and one finding per thing it looked at.
enum class CheckupLevel { Ok, Warn, Unknown };

struct CheckupFinding {
    std::string code;  // e.g. "live_health"; codes this program has no text for are kept
    CheckupLevel level = CheckupLevel::Unknown;

    bool operator==(const CheckupFinding&) const = default;
};

struct CheckupResult {
    CheckupLevel verdict = CheckupLevel::Unknown;
    bool fixable = false;       // the service can repair something it found
    bool repairFailed = false;  // after a repair: it did not finish
    std::vector<CheckupFinding> findings;
    std::optional<std::string> checkedAt;  // ISO 8601 date-time, as the service sent it

    bool operator==(const CheckupResult&) const = default;
};

enum class CheckupPhase { Idle, Checking, Fixing };

// The checkup of the product open now. Another product opening starts it
// afresh.
struct CheckupState {
    std::optional<std::string> projectId;
    // The card is offered: the open product is published and the user is
    // signed in. Checks and repairs run only then.
    bool offered = false;
    CheckupPhase phase = CheckupPhase::Idle;
    std::optional<CheckupResult> result;  // the last result; kept when a later call gave none
    bool failed = false;                  // the last call gave no result
    bool repaired = false;                // the last repair returned a result without repairFailed

    bool operator==(const CheckupState&) const = default;
};

// The view's forms: {verdict, fixable, repairFailed, findings: [{code,
// level}], checkedAt} and {offered, phase, result | null, failed, repaired}.
Json toJson(const CheckupResult& result);
Json toJson(const CheckupState& state);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::CheckupLevel> {
    using L = app::CheckupLevel;
    static constexpr std::array<std::pair<L, std::string_view>, 3> table{{
        {L::Ok, "ok"},
        {L::Warn, "warn"},
        {L::Unknown, "unknown"},
    }};
};

template <>
struct EnumNames<app::CheckupPhase> {
    using P = app::CheckupPhase;
    static constexpr std::array<std::pair<P, std::string_view>, 3> table{{
        {P::Idle, "idle"},
        {P::Checking, "checking"},
        {P::Fixing, "fixing"},
    }};
};

}  // namespace lumra
