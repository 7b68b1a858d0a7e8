#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace lumra::fakes {

// The Message objects the scripted model answers with, shaped the way the
// agent CLI reads them: the request's own model, a fresh id, a small usage.

// A final answer: one text block, stop reason "end_turn".
nlohmann::json textMessage(const nlohmann::json& request, const std::string& text);

// A turn that says `text` and then calls `tool` with `input`; stop reason
// "tool_use", so the CLI runs the tool and asks again.
nlohmann::json toolMessage(const nlohmann::json& request, const std::string& text, const std::string& tool,
                           nlohmann::json input);

// A turn that writes `content` to `path` with the Write tool.
nlohmann::json writeMessage(const nlohmann::json& request, const std::string& path, const std::string& content);

// How many tool results the conversation already carries: the turn a
// scripted run is on.
int toolResultCount(const nlohmann::json& request);

}  // namespace lumra::fakes
