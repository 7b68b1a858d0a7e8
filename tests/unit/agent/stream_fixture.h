#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/agent/stream_event.h"

namespace lumra::test {

// The lines of a captured stream-json output in tests/unit/build/fixtures.
std::vector<std::string> fixtureLines(const std::string& name);

// `line` parsed; a test failure (and an empty record) when it does not parse.
app::StreamEvent parsed(const std::string& line);

// An assistant record holding the given content blocks (JSON objects joined by ",").
std::string assistant(const std::string& blocks);

// A tool_use content block.
std::string tool(const std::string& name, const std::string& input);

}  // namespace lumra::test
