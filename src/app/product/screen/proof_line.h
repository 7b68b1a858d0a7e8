#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/pipeline/pipeline_state.h"
#include "app/session/session_store.h"

namespace lumra::app {

// How the top of the product screen judges the product: something is wrong,
// it is proven to work, or it was only built.
enum class ProofCase { Issue, Proven, Weak };

// The colour a verdict on the product screen is shown in.
enum class Tone { Positive, Warning, Muted };

// A verdict line under the heading; `text` is an i18n key.
struct Badge {
    std::string_view text;
    Tone tone = Tone::Muted;

    bool operator==(const Badge&) const = default;
};

// The tests passed and real automated tests guard the product. The screen
// calls a product "proven" by this one rule everywhere.
bool isProven(const PipelineState& state);

// The code review found nothing worth mentioning.
bool reviewIsClean(const PipelineState& state);

ProofCase proofCase(const PipelineState& state);
// The i18n keys of the small line above the heading, and of the heading.
std::string_view proofKicker(ProofCase proof);
std::string_view proofHeading(ProofCase proof);

// The test result, once the tests ran or were skipped.
std::optional<Badge> testBadge(const PipelineState& state);
// The review's verdict, once there is one.
std::optional<Badge> reviewBadge(const PipelineState& state);
// The review's own summary under its badge, unless the review was clean.
std::optional<std::string> reviewNote(const PipelineState& state);

// The tests still fail after the repairs: the user decides what comes next.
bool showsEscalation(const PipelineState& state);

// The invitation to the investor network: its features are on for the
// account and the product is proven with a clean review.
bool invitesToNetwork(const PipelineState& state, const SessionState& session);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ProofCase> {
    static constexpr std::array<std::pair<app::ProofCase, std::string_view>, 3> table{{
        {app::ProofCase::Issue, "issue"}, {app::ProofCase::Proven, "proven"}, {app::ProofCase::Weak, "weak"}}};
};

template <>
struct EnumNames<app::Tone> {
    static constexpr std::array<std::pair<app::Tone, std::string_view>, 3> table{{
        {app::Tone::Positive, "positive"}, {app::Tone::Warning, "warning"}, {app::Tone::Muted, "muted"}}};
};

}  // namespace lumra
