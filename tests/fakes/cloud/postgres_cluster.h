#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/child_process.h"

namespace lumra::fakes {

// A throwaway PostgreSQL cluster standing in for the hosted database platform
// behind the cloud's backends: initdb into a temporary folder of its own, a
// server that listens only on a Unix socket in that folder; the server is
// ended and the folder removed with the object.
// Each backend is one database, seeded with what migrations written for the
// hosted platform use: the roles anon, authenticated and service_role, the
// auth schema (users, uid()) and storage.objects.
//
// initdb and the server refuse to run as root; under root they run as the
// postgres user that Debian's package creates, which then owns the folder
// (created in the system's temporary folder, which that user can reach).
class PostgresCluster {
public:
    static Result<std::unique_ptr<PostgresCluster>> start();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    // A new database seeded like a fresh hosted backend.
    Status createDatabase(std::string_view name);
    Status dropDatabase(std::string_view name);
    // Runs `sql` (any number of statements) in one transaction; a failure is
    // PostgreSQL's own (primary) message and leaves nothing applied.
    Status execute(std::string_view database, std::string_view sql);
    // The rows of the last statement of `sql` (run like execute()), each an
    // object by column name; booleans and integers keep their JSON type.
    Result<nlohmann::json> rows(std::string_view database, std::string_view sql);
    // The tables of the public schema, by name.
    Result<std::vector<std::string>> publicTables(std::string_view database);

private:
    explicit PostgresCluster(std::filesystem::path folder);

    std::string connection(std::string_view database) const;

    std::filesystem::path folder_;
    std::shared_ptr<platform::ChildProcess> server_;
};

}  // namespace lumra::fakes
