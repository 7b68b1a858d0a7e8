#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumra::app {

// The longest headline of a reported problem, in characters.
inline constexpr std::size_t kReportHeadlineLength = 120;

// A reported problem as the building screen quotes it: white space collapsed,
// and a text longer than kReportHeadlineLength characters cut there (at its
// last space when that keeps more than 60 % of the limit) with "…" after it.
std::string reportHeadline(std::string_view text);

// The change request that answers an investor's concern.
std::string investorConcernRequest(std::string_view title, std::string_view detail, std::string_view language);

// The specification after a change, for when the agent left none: the
// previous one, a blank line, a "Change" heading and the request as a bullet.
// A repair of a known flow (`healFlow`) is noted as such instead of its
// generated request.
std::string specWithChange(std::string_view previousSpec, std::string_view request,
                           const std::optional<std::string>& healFlow, std::string_view language);

// Why a change stopped: its agent runs reached their spending limit (in
// dollars), and nothing was published.
std::string spendingCapReached(double limitUsd, std::string_view language);

}  // namespace lumra::app
