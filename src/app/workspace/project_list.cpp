/*
 * Builds the list's JSON from each record's stored form plus a display name computed afresh per
 * snapshot and never written into the record.
 */
#include "app/workspace/project_list.h"

#include "app/workspace/display_name.h"

namespace lumra::app {

Json projectListSnapshot(const ProjectRegistryState& state) {
    Json projects = Json::array();
    for (const auto& record : state.projects) {
        Json entry = toJson(record);
        entry["displayName"] = projectDisplayName(record);
        projects.push_back(std::move(entry));
    }
    return {{"projects", std::move(projects)}};
}

}  // namespace lumra::app
