#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "model_script.h"

namespace lumra::fakes {

// A question marked with this makes the help answer name a source file, which
// the desktop must refuse as technical.
inline constexpr const char* kHelpTechnicalMarker = "FAKE_HELP_TECHNICAL";

// The plain answer the help scenario gives, and its next step.
inline constexpr const char* kHelpAnswer = "Your product is ready to go live. Press publish to put it online.";
inline constexpr const char* kHelpNext = "publish";

// The help assistant's run, told by its prompt's status heading (in both
// languages): an answer object wrapped in a sentence of prose. None for any
// other prompt.
std::optional<ModelReply> helpReply(const nlohmann::json& request, const std::string& prompt);

}  // namespace lumra::fakes
