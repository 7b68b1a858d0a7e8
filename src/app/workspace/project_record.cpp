/*
 * Converts product records to and from JSON without losing top-level members it does not know.
 * Reading fills the typed fields and keeps a copy of the whole source object; writing starts from
 * that copy and lays the typed fields over it. The typed fields therefore win over the copy, and a
 * new field has to be added to both directions.
 */
#include "app/workspace/project_record.h"


namespace lumra::app {

namespace {

// Replaces the field only when the member is an array; a missing member or another type leaves it
// as it was. Entries that are not numbers are dropped one by one.
void readTimes(const Json& object, std::string_view name, std::vector<std::int64_t>& field) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_array()) return;
    field.clear();
    for (const auto& entry : *it) {
        // Going through double accepts times written with a fraction and cuts them to whole
        // milliseconds, so 1500.75 becomes 1500.
        if (entry.is_number()) field.push_back(static_cast<std::int64_t>(entry.get<double>()));
    }
}

void readFeatures(const Json& object, std::vector<Feature>& field) {
    auto it = object.find("features");
    if (it == object.end() || !it->is_array()) return;
    field.clear();
    for (const auto& entry : *it) {
        if (!entry.is_object()) continue;
        // A fresh feature for each entry starts as Done, so an unreadable status falls back to
        // that and nothing carries over from the entry before. Entries without a usable name are
        // dropped.
        Feature feature;
        readMember(entry, "name", feature.name);
        readMember(entry, "status", feature.status);
        if (!feature.name.empty()) field.push_back(std::move(feature));
    }
}

// Sets a member that a record may lack: written when set, left out when not.
template <class T>
void writeOptional(Json& object, std::string_view name, const std::optional<T>& value) {
    // Erasing matters because the object starts as a copy of what was read: if a `deployUrl` was
    // stored and has since been unset, leaving the key would bring the old address back on the
    // next read.
    if (value)
        object[std::string(name)] = orNull(value);
    else
        object.erase(std::string(name));
}

}  // namespace

Json toJson(const ProjectRecord& record) {
    // The copy carries the unknown members along. A record made in code has an empty object here
    // and gets the known members only.
    Json object = record.stored.is_object() ? record.stored : Json::object();
    Json features = Json::array();
    // The list is rebuilt from name and status alone, so other members inside a stored feature are
    // not carried over.
    for (const auto& feature : record.features)
        features.push_back({{"name", feature.name}, {"status", enumName(feature.status)}});
    object["id"] = record.id;
    object["idea"] = record.idea;
    object["projectDir"] = record.projectDir;
    // These members stay present as null when unset, unlike those written with writeOptional(),
    // which disappear.
    object["spec"] = orNull(record.spec);
    object["summary"] = orNull(record.summary);
    object["testStatus"] = orNull(record.testStatus);
    writeOptional(object, "regressionSignal", record.regressionSignal);
    writeOptional(object, "reviewVerdict", record.reviewVerdict);
    writeOptional(object, "reviewSummary", record.reviewSummary);
    object["reviewSeverity"] = orNull(record.reviewSeverity);
    object["costUsd"] = record.costUsd;
    object["createdAt"] = record.createdAt;
    object["specUpdatedAt"] = record.specUpdatedAt;
    object["features"] = std::move(features);
    object["hasBackend"] = record.hasBackend;
    object["hasStorage"] = record.hasStorage;
    object["hasPayments"] = record.hasPayments;
    object["isPwa"] = record.isPwa;
    object["isMultiplayer"] = record.isMultiplayer;
    object["isAdmin"] = record.isAdmin;
    object["appliedMigrations"] = record.appliedMigrations;
    object["edgePayments"] = record.edgePayments;
    object["providedSecrets"] = record.providedSecrets;
    writeOptional(object, "deployUrl", record.deployUrl);
    object["deployStale"] = record.deployStale;
    writeOptional(object, "shipGateOverride", record.shipGateOverride);
    object["healLog"] = record.healLog;
    return object;
}

std::optional<ProjectRecord> projectRecordFromJson(const Json& stored) {
    if (!stored.is_object()) return std::nullopt;
    ProjectRecord record;
    readMember(stored, "id", record.id);
    // The id is the one required member, so this test comes before the rest is read; a missing,
    // empty or non-text id gives no record.
    if (record.id.empty()) return std::nullopt;
    readMember(stored, "idea", record.idea);
    readMember(stored, "projectDir", record.projectDir);
    readMember(stored, "spec", record.spec);
    readMember(stored, "summary", record.summary);
    readMember(stored, "testStatus", record.testStatus);
    readMember(stored, "regressionSignal", record.regressionSignal);
    readMember(stored, "reviewVerdict", record.reviewVerdict);
    readMember(stored, "reviewSummary", record.reviewSummary);
    readMember(stored, "reviewSeverity", record.reviewSeverity);
    readMember(stored, "costUsd", record.costUsd);
    // The two times are read as doubles and then cut to whole milliseconds, as in readTimes().
    double created = 0, specUpdated = 0;
    readMember(stored, "createdAt", created);
    readMember(stored, "specUpdatedAt", specUpdated);
    record.createdAt = static_cast<std::int64_t>(created);
    record.specUpdatedAt = static_cast<std::int64_t>(specUpdated);
    readFeatures(stored, record.features);
    readMember(stored, "hasBackend", record.hasBackend);
    readMember(stored, "hasStorage", record.hasStorage);
    readMember(stored, "hasPayments", record.hasPayments);
    readMember(stored, "isPwa", record.isPwa);
    readMember(stored, "isMultiplayer", record.isMultiplayer);
    readMember(stored, "isAdmin", record.isAdmin);
    readMember(stored, "appliedMigrations", record.appliedMigrations);
    readMember(stored, "edgePayments", record.edgePayments);
    readMember(stored, "providedSecrets", record.providedSecrets);
    readMember(stored, "deployUrl", record.deployUrl);
    readMember(stored, "deployStale", record.deployStale);
    readMember(stored, "shipGateOverride", record.shipGateOverride);
    readTimes(stored, "healLog", record.healLog);
    // Kept whole, known members included; these may grow stale here, since toJson() overwrites or
    // erases them. The copy also takes part in comparing records, so two that differ only in an
    // unknown member are not equal.
    record.stored = stored;
    return record;
}

}  // namespace lumra::app
