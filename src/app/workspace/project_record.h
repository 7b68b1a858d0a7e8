#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/state_json.h"
#include "app/workspace/product_checks.h"

namespace lumra::app {

enum class FeatureStatus { Done, Planned };

// One feature of a product as its specification lists it.
struct Feature {
    std::string name;
    FeatureStatus status = FeatureStatus::Done;

    bool operator==(const Feature&) const = default;
};

// One product in the registry. `id` is also the product's client id at the
// cloud service. Texts that may be null are optional here; members that a
// stored record need not have (`deployUrl`, the review result, ...) are
// optional too and left out when unset.
struct ProjectRecord {
    std::string id;
    std::string idea;        // as the user typed it
    std::string projectDir;  // absolute path of the product folder
    std::optional<std::string> spec;
    std::optional<std::string> summary;
    std::optional<TestStatus> testStatus;
    std::optional<RegressionSignal> regressionSignal;
    std::optional<ReviewVerdict> reviewVerdict;
    std::optional<std::string> reviewSummary;
    std::optional<ReviewSeverity> reviewSeverity;
    double costUsd = 0;
    std::int64_t createdAt = 0;  // milliseconds since the epoch
    std::int64_t specUpdatedAt = 0;
    std::vector<Feature> features;
    bool hasBackend = false;
    bool hasStorage = false;
    bool hasPayments = false;
    bool isPwa = false;
    bool isMultiplayer = false;
    bool isAdmin = false;
    std::vector<std::string> appliedMigrations;  // migration file names applied to the cloud backend
    bool edgePayments = false;
    std::vector<std::string> providedSecrets;
    std::optional<std::string> deployUrl;
    bool deployStale = false;
    std::optional<std::string> shipGateOverride;
    std::vector<std::int64_t> healLog;  // times of automatic repairs, milliseconds since the epoch

    // The record as it was read, members this build does not know included;
    // they are written back unchanged.
    Json stored = Json::object();

    bool operator==(const ProjectRecord&) const = default;
};

// The record as stored: what was read, with the known members laid over it.
Json toJson(const ProjectRecord& record);

// A record from its stored form; none unless `stored` is an object with a
// non-empty text `id`. A known member of the wrong type or value keeps its
// default.
std::optional<ProjectRecord> projectRecordFromJson(const Json& stored);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::FeatureStatus> {
    static constexpr std::array<std::pair<app::FeatureStatus, std::string_view>, 2> table{{
        {app::FeatureStatus::Done, "done"}, {app::FeatureStatus::Planned, "planned"}}};
};

}  // namespace lumra
