#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumra::test {

// The lines of a captured stream-json output in tests/unit/build/fixtures.
std::vector<std::string> fixtureLines(const std::string& name);

}  // namespace lumra::test
