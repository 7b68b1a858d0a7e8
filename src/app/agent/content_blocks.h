#pragma once

#include <vector>

#include "app/agent/json_members.h"
#include "app/agent/stream_event.h"

namespace lumra::app {

// The blocks of a message's `content` list. Blocks of other types, and
// content that is not a list, add nothing. Reading a list replaces what an
// earlier one of the same message gave: a repeated member counts with its
// last value, as JSON.parse reads it.

// An assistant message: its texts, its tool calls and whether some block is
// of type "text".
error_code readAssistantContent(ondemand::value content, AssistantTurn& turn);

// A user message: the tool results in it.
error_code readToolResults(ondemand::value content, std::vector<ToolResult>& results);

}  // namespace lumra::app
