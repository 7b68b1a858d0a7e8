/*
 * Holds the list of products in a persisted store and changes it through functions handed to the
 * store's update. Loading splits the stored entries into readable records and unreadable ones, and
 * saving joins them again, so the latter survive a load and save. A partial change to a record
 * goes out to JSON and back, which applies the same reading rules as a load. Records are looked up
 * by id, and adding one keeps that id unique.
 */
#include "app/workspace/project_registry.h"

#include <algorithm>

#include "app/foundation/diagnostics.h"
#include "common/clock.h"

namespace lumra::app {

namespace {

constexpr std::int64_t kHour = 3'600'000;
// Repairs are kept for 2160 / 24 = 90 days, but only those of the last 720 / 24 = 30 days count as
// recent.
constexpr std::int64_t kHealKept = 2160 * kHour;
constexpr std::int64_t kHealRecent = 720 * kHour;
constexpr std::size_t kHealEntries = 200;

// The pointer leads into the vector, so it holds only until records are added or removed; use it
// within one update.
ProjectRecord* findRecord(ProjectRegistryState& state, std::string_view id) {
    auto it = std::find_if(state.projects.begin(), state.projects.end(),
                           [id](const ProjectRecord& record) { return record.id == id; });
    return it == state.projects.end() ? nullptr : &*it;
}

}  // namespace

Json toJson(const ProjectRegistryState& state) {
    Json projects = Json::array();
    for (const auto& record : state.projects) projects.push_back(toJson(record));
    return {{"projects", std::move(projects)}};
}

// Unreadable entries go after the readable ones, so their place among the others is not kept.
// Plain toJson() leaves them out.
Json persistedJson(const ProjectRegistryState& state) {
    Json stored = toJson(state);
    for (const auto& entry : state.unreadable) stored["projects"].push_back(entry);
    return stored;
}

// Without a `projects` array the state stays untouched; with one, both lists are replaced, never
// added to.
void mergeJson(const Json& stored, ProjectRegistryState& state) {
    auto projects = stored.find("projects");
    if (projects == stored.end() || !projects->is_array()) return;
    state.projects.clear();
    state.unreadable.clear();
    for (const auto& entry : *projects) {
        if (auto record = projectRecordFromJson(entry)) {
            state.projects.push_back(std::move(*record));
        } else {
            state.unreadable.push_back(entry);
        }
    }
    if (!state.unreadable.empty())
        diagnose("[lumra] lumra.projects: " + std::to_string(state.unreadable.size()) +
                 " stored entries are not readable product records (not an object or without an id); they are kept "
                 "but not shown");
}

// An entry exactly 30 days old still counts.
std::size_t countRecentHeals(const std::vector<std::int64_t>& healLog, std::int64_t nowMillis) {
    return static_cast<std::size_t>(std::count_if(healLog.begin(), healLog.end(), [nowMillis](std::int64_t at) {
        return at >= nowMillis - kHealRecent;
    }));
}

ProjectRegistry::ProjectRegistry(KeyValueStore& database, std::function<std::int64_t()> now)
    : PersistedStore(database, {std::string(kKey), kVersion, {}}), now_(now ? std::move(now) : wallClockMillis) {}

Result<ProjectRecord> ProjectRegistry::find(std::string_view id) const {
    for (auto& record : get().projects)
        if (record.id == id) return std::move(record);
    return fail("no product with the id '" + std::string(id) + "' is in the list");
}

Status ProjectRegistry::add(ProjectRecord record) {
    if (record.id.empty())
        return fail("cannot add a product without an id to the registry (idea: " + record.idea + ")");
    return PersistedStore::update([&record](ProjectRegistryState& state) {
        // This must come before the insert, because the comparison reads the id of the record that
        // is moved there. Adding a known id thus replaces the old record and puts the product
        // first.
        std::erase_if(state.projects, [&record](const ProjectRecord& old) { return old.id == record.id; });
        state.projects.insert(state.projects.begin(), std::move(record));
    });
}

Status ProjectRegistry::update(std::string_view id, const Json& changes) {
    if (!changes.is_object()) return fail("the changes to product " + std::string(id) + " are not a JSON object");
    return PersistedStore::update([&](ProjectRegistryState& state) {
        ProjectRecord* record = findRecord(state, id);
        // An unknown id changes nothing and is not reported as a failure here.
        if (!record) return;
        Json merged = toJson(*record);
        // The merge is shallow: a list such as `features` is replaced whole. The record is then
        // rebuilt from defaults, so a change of the wrong type resets its member instead of
        // keeping the earlier value.
        merged.update(changes);
        // Puts the id back in case the changes carry one, so an update cannot rename a product or
        // make two share an id.
        merged["id"] = record->id;
        if (auto updated = projectRecordFromJson(merged)) *record = std::move(*updated);
    });
}

Status ProjectRegistry::remove(std::string_view id) {
    return PersistedStore::update([id](ProjectRegistryState& state) {
        std::erase_if(state.projects, [id](const ProjectRecord& record) { return record.id == id; });
    });
}

Status ProjectRegistry::recordHealSuccess(std::string_view id) {
    // One reading of the clock serves both as the new entry and as the base for the age limit.
    const std::int64_t at = now_();
    return PersistedStore::update([&](ProjectRegistryState& state) {
        ProjectRecord* record = findRecord(state, id);
        if (!record) return;
        auto& log = record->healLog;
        log.push_back(at);
        std::erase_if(log, [at](std::int64_t entry) { return entry < at - kHealKept; });
        // New entries are appended, so the cut takes the front: with 201 entries the first one
        // goes and 200 stay.
        if (log.size() > kHealEntries) log.erase(log.begin(), log.end() - kHealEntries);
    });
}

}  // namespace lumra::app
