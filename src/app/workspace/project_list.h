#pragma once

#include "app/foundation/subscription.h"
#include "app/workspace/project_registry.h"

namespace lumra::app {

// The registry as the home screen lists it: {"projects": [...]}, each record
// with the member `displayName`, the name its card shows.
Json projectListSnapshot(const ProjectRegistryState& state);

// The registry seen through projectListSnapshot(), for whoever sends the
// view a store's snapshots.
class ProjectListView {
public:
    explicit ProjectListView(ProjectRegistry& registry) : registry_(registry) {}

    Subscription subscribe(ProjectRegistry::Listener listener) { return registry_.subscribe(std::move(listener)); }
    Json snapshot() const { return projectListSnapshot(registry_.get()); }

private:
    ProjectRegistry& registry_;
};

}  // namespace lumra::app
