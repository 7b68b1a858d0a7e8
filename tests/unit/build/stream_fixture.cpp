/*
 * Reads a fixture line by line and drops the empty lines; a file that cannot be opened gives an
 * empty list.
 */
#include "stream_fixture.h"

#include <fstream>

namespace lumra::test {

std::vector<std::string> fixtureLines(const std::string& name) {
    std::ifstream in(std::filesystem::path(LUMRA_BUILD_FIXTURES) / name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace lumra::test
