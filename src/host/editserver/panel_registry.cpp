/*
 * Remembers the project folder of each recently added panel; one mutex guards the queue, and
 * projectOf returns a copy so that nothing refers into the queue after unlocking.
 */
#include "host/editserver/panel_registry.h"

namespace lumra::host {

void PanelRegistry::add(std::string sid, std::string projectDir) {
    std::lock_guard lock(mutex_);
    panels_.push_back({std::move(sid), std::move(projectDir)});
    while (panels_.size() > kMaxPanels) panels_.pop_front();
}

std::optional<std::string> PanelRegistry::projectOf(const std::string& sid) const {
    std::lock_guard lock(mutex_);
    for (const auto& panel : panels_)
        if (panel.sid == sid) return panel.project_dir;
    return std::nullopt;
}

}  // namespace lumra::host
