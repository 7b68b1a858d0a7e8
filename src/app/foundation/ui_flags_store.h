#pragma once

#include <optional>
#include <string>

#include "app/foundation/store.h"

namespace lumra::app {

// Which shared panels are open; lives as long as the window.
struct UiFlagsState {
    bool accountOpen = false;
    bool discoverOpen = false;
    bool supportOpen = false;
    std::optional<std::string> supportSeen;  // the error text the user saw when asking for support
    std::string supportAnchor;               // the support page section to show, such as "#connection"

    bool operator==(const UiFlagsState&) const = default;
};

Json toJson(const UiFlagsState& state);

class UiFlagsStore : public Store<UiFlagsState> {
public:
    void setAccountOpen(bool open);
    void setDiscoverOpen(bool open);
    // Opens the support panel, with the error text the user saw and the
    // section to show when there are.
    void openSupport(std::optional<std::string> seen = std::nullopt, std::string anchor = {});
    // Closes the support panel and forgets what it was opened with.
    void closeSupport();
};

}  // namespace lumra::app
