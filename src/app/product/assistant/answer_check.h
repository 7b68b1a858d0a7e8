#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/enum_names.h"

namespace lumra::app {

// The one step the assistant points to after its answer.
enum class AssistantStep { Publish, Checkup, Iterate, Support, Wait, None };

// The longest answer shown, in characters (code points).
inline constexpr std::size_t kAnswerLimit = 1200;

struct AssistantAnswer {
    std::string answer;
    AssistantStep next = AssistantStep::None;

    bool operator==(const AssistantAnswer&) const = default;
};

// The assistant's reply as it may be shown to someone who cannot read code:
// the JSON object from the first "{" to the last "}" (prose around it is
// allowed), with a non-empty answer of at most kAnswerLimit characters in
// plain words, without code, commands, paths, file names or jargon. An
// unknown or missing next step is none. None when the reply does not pass.
std::optional<AssistantAnswer> checkAnswer(std::string_view reply);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::AssistantStep> {
    using S = app::AssistantStep;
    static constexpr std::array<std::pair<S, std::string_view>, 6> table{{
        {S::Publish, "publish"},
        {S::Checkup, "checkup"},
        {S::Iterate, "iterate"},
        {S::Support, "support"},
        {S::Wait, "wait"},
        {S::None, "none"},
    }};
};

}  // namespace lumra
