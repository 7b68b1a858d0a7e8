#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cloud_standin.h"
#include "common/result.h"
#include "postgres_cluster.h"

namespace lumra::fakes {

// The hosted backends of the products, each a database of one throwaway
// PostgreSQL cluster that starts with the first provisioning and ends with
// this object. Answers the cloud endpoints that concern them
// (/api/backend/provision, schema-status, migrate, heartbeat, metrics,
// export) and
// the direct table probe on a backend's own address
// (<base>/backends/<id>/rest/v1/<table>).
//
// A product's id never reaches SQL: a backend's database is named after a
// random id of the stand-in's own.
class StandInBackends {
public:
    StandInBackends();
    ~StandInBackends();
    StandInBackends(const StandInBackends&) = delete;
    StandInBackends& operator=(const StandInBackends&) = delete;

    // The answer to a request of a backend endpoint, none for any other path.
    // `baseUrl` is the stand-in's own address, the root of backend addresses.
    std::optional<StandInOutcome> answer(const RecordedRequest& request, const std::string& baseUrl);

    // Drops the product's backend: its database is gone and the next
    // provisioning creates a new one.
    Status drop(const std::string& clientId);
    // The revenue the product's metrics report from now on (null: none);
    // fails for a product without a backend.
    Status reportRevenue(const std::string& clientId, nlohmann::json revenue);
    // The rows of `sql` run in the product's backend (see PostgresCluster::rows).
    Result<nlohmann::json> rows(const std::string& clientId, const std::string& sql);

private:
    struct Backend {
        std::string id;
        std::string database;
        std::string anonKey;
        nlohmann::json revenue;
        // When the data was last exported; a repeat within kExportWindow is
        // refused like the service's rate limit.
        std::optional<std::chrono::steady_clock::time_point> exportedAt;
    };

    static constexpr std::chrono::seconds kExportWindow{60};

    StandInOutcome provision(const RecordedRequest& request, const std::string& baseUrl);
    StandInOutcome schemaStatus(const RecordedRequest& request, const std::string& baseUrl);
    StandInOutcome migrate(const RecordedRequest& request);
    StandInOutcome heartbeat(const RecordedRequest& request);
    StandInOutcome metrics(const RecordedRequest& request);
    StandInOutcome exportData(const RecordedRequest& request);
    StandInOutcome probe(const RecordedRequest& request);

    const Backend* backendOf(const std::string& clientId) const;
    Backend* backendOf(const std::string& clientId);
    Status startCluster();

    // One request's backend work at a time: the cluster starts once, and a
    // drop never overtakes a migration of the same backend.
    std::mutex mutex_;
    std::unique_ptr<PostgresCluster> cluster_;
    // By product id.
    std::map<std::string, Backend> backends_;
};

}  // namespace lumra::fakes
