#pragma once

#include <nlohmann/json.hpp>

namespace lumra::app {

// The `message.content` list of a stream record, or null when the record
// has none.
const nlohmann::json* contentBlocks(const nlohmann::json& record);

// True when some content block of the record is of type "text", whether or
// not it carries any text: the agent is between tool calls, thinking aloud.
bool hasTextBlock(const nlohmann::json& record);

}  // namespace lumra::app
