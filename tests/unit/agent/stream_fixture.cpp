/*
 * Supplies the stream tests with captured lines and with hand-built records, joined as raw text.
 */
#include "stream_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumra::test {

std::vector<std::string> fixtureLines(const std::string& name) {
    // A file that can't be opened gives an empty list, which the tests notice by their event
    // count.
    std::ifstream in(std::filesystem::path(LUMRA_AGENT_FIXTURES) / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

app::StreamEvent parsed(const std::string& line) {
    auto event = app::parseStreamLine(line);
    EXPECT_TRUE(event.ok()) << line;
    return event.ok() ? std::move(event).value() : app::StreamEvent{app::OtherRecord{}};
}

std::string assistant(const std::string& blocks) {
    return R"({"type":"assistant","message":{"id":"m","content":[)" + blocks + "]}}";
}

// Nothing is escaped: `name` must need no JSON escaping and `input` must itself be JSON.
std::string tool(const std::string& name, const std::string& input) {
    return R"({"type":"tool_use","id":"t","name":")" + name + R"(","input":)" + input + "}";
}

}  // namespace lumra::test
