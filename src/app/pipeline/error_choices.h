#pragma once

#include <optional>
#include <string_view>

#include "app/pipeline/pipeline_state.h"
#include "app/product/errors/error_kind.h"

namespace lumra::app {

// Where "Back to your product" stands among the error screen's buttons.
enum class ButtonRank { Primary, Secondary };

// What the error screen offers after a failed step: continue where it
// stopped, go back to the saved product, start over, test the connection.
// Labels are i18n keys.
struct ErrorChoices {
    std::string_view heading;
    std::optional<PhaseMode> resumeLane;  // the run "Continue where you left off" resumes
    std::optional<ButtonRank> backToProduct;
    std::optional<std::string_view> hint;
    std::string_view resetLabel;
    bool testConnection = false;

    bool operator==(const ErrorChoices&) const = default;
};

// The choices for the pipeline's failed step, given the kind of its error.
ErrorChoices errorChoices(const PipelineState& state, ErrorKind kind);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::ButtonRank> {
    static constexpr std::array<std::pair<app::ButtonRank, std::string_view>, 2> table{{
        {app::ButtonRank::Primary, "primary"}, {app::ButtonRank::Secondary, "secondary"}}};
};

}  // namespace lumra
