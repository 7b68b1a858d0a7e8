#pragma once

#include <chrono>
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/backend/backend_context.h"

namespace lumra::app {

enum class TableProbe { Exists, Missing, Unknown };
enum class ProbeSummary { NoBackend, Ok, Partial, Unknown, Empty };

// Asks the backend itself whether `table` exists: GET
// <url>/rest/v1/<table>?limit=0 with the public key, 12 s at most.
TableProbe probeTable(const HttpClient& http, const BackendConnection& backend, std::string_view table);

ProbeSummary summarizeProbes(const std::vector<TableProbe>& probes);

struct ProbeTiming {
    int rounds = 8;
    std::chrono::milliseconds pause{2'500};
    int parallel = 6;
};

// Probes every table, at most `parallel` at a time, and summarises; up to
// `rounds` rounds `pause` apart, the first Ok or NoBackend ending early,
// else the last summary counts. Stop ends the waits at once and gives the
// last summary (Unknown before the first). No tables: NoBackend, no request.
ProbeSummary probeTables(const HttpClient& http, const Clock& clock, const BackendConnection& backend,
                         const std::vector<std::string>& tables, std::stop_token stop = {},
                         const ProbeTiming& timing = {});

}  // namespace lumra::app
