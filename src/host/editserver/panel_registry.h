#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace lumra::host {

// The edit panels the desktop opened, oldest first (`edit_panels`). Only the
// newest kMaxPanels are kept; a panel pushed out is stale from then on.
class PanelRegistry {
public:
    static constexpr std::size_t kMaxPanels = 16;

    void add(std::string sid, std::string projectDir);
    // The product folder of the panel `sid`, or none when it is not registered.
    std::optional<std::string> projectOf(const std::string& sid) const;

private:
    struct EditPanel {
        std::string sid;
        std::string project_dir;
    };

    mutable std::mutex mutex_;
    std::deque<EditPanel> panels_;
};

}  // namespace lumra::host
