#pragma once

#include <string>

namespace lumra::app {

// One message in both interface languages.
struct LocalizedText {
    std::string tr;
    std::string en;

    bool operator==(const LocalizedText&) const = default;
};

}  // namespace lumra::app
