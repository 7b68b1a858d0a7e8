#include "host/startup/test_overrides.h"

#include <cstdlib>
#include <sstream>

namespace lumra::host {

std::optional<std::vector<std::string>> pickedFilesOverride() {
#ifdef LUMRA_TEST_CLOUD_OVERRIDE
    if (const char* overridden = std::getenv("LUMRA_TEST_PICKED_FILES")) {
        std::vector<std::string> paths;
        std::istringstream lines{std::string(overridden)};
        for (std::string line; std::getline(lines, line);)
            if (!line.empty()) paths.push_back(line);
        return paths;
    }
#endif
    return std::nullopt;
}

}  // namespace lumra::host
