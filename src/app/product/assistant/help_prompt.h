#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/product/assistant/assistant_context.h"

namespace lumra::app {

// How much of a question reaches the assistant, in characters (code points).
inline constexpr std::size_t kQuestionLimit = 600;

// The product's status as the assistant reads it, one fact a line, each only
// when it is known; a fixed line when nothing is. `language` is "tr" or "en";
// the findings are described in Turkish in both.
std::string statusLines(const AssistantContext& context, std::string_view language);

// The whole prompt of one question: who the assistant is talking to, the
// status, the answer's required form, how to answer, and the question cut to
// its first kQuestionLimit characters.
std::string helpPrompt(std::string_view question, const AssistantContext& context, std::string_view language);

}  // namespace lumra::app
