#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/foundation/persisted_store.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// The user's products, newest first.
struct ProjectRegistryState {
    std::vector<ProjectRecord> projects;
    // Stored entries that are not readable records (not an object, no id).
    // They are not shown, but written back as they were so nothing is lost.
    std::vector<Json> unreadable;

    bool operator==(const ProjectRegistryState&) const = default;
};

// {"projects": [...]} with the readable records, as the view sees them.
Json toJson(const ProjectRegistryState& state);
// The stored form: the readable records, then the unreadable entries.
Json persistedJson(const ProjectRegistryState& state);
void mergeJson(const Json& stored, ProjectRegistryState& state);

// How many of the repair times in `healLog` lie within the 30 days before
// `nowMillis`.
std::size_t countRecentHeals(const std::vector<std::int64_t>& healLog, std::int64_t nowMillis);

// The registry of products, kept under "lumra.projects" at version 1.
class ProjectRegistry : public PersistedStore<ProjectRegistryState> {
public:
    static constexpr std::string_view kKey = "lumra.projects";
    static constexpr int kVersion = 1;

    // `now` answers the wall-clock time in milliseconds since the epoch.
    explicit ProjectRegistry(KeyValueStore& database, std::function<std::int64_t()> now = {});

    // Puts `record` first and drops any older record with the same id.
    Status add(ProjectRecord record);
    // The record with `id`, or an error naming the id when none is listed.
    Result<ProjectRecord> find(std::string_view id) const;
    // Lays the members of `changes` over the record with `id` (one level
    // deep; the id itself stays). No record with that id: nothing changes.
    Status update(std::string_view id, const Json& changes);
    // Drops the record with `id` from the list; its folder stays on disk.
    Status remove(std::string_view id);
    // Notes a successful automatic repair of the product now, keeping the
    // repairs of the last 90 days and at most the last 200.
    Status recordHealSuccess(std::string_view id);

private:
    std::function<std::int64_t()> now_;
};

}  // namespace lumra::app
