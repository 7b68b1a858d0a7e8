/*
 * Asks a product's backend over HTTP which of its tables exist and boils the answers down to one
 * summary. probeTables runs the rounds; in each, probeAll spreads the tables over a few threads
 * that call probeTable, classifyProbe turns an answer into a verdict, and summarizeProbes folds
 * the verdicts together. The threads share just a counter and the result list.
 */
#include "app/backend/table_probe.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>

#include "app/backend/backend_pause.h"
#include "app/cloud/url_encoding.h"
#include "common/ascii_case.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kProbeTimeout = 12'000ms;

bool mentions(std::string_view body, std::string_view lowerCaseWord) {
    return asciiLower(body).find(lowerCaseWord) != std::string::npos;
}

// The backend's REST layer answers a table it does not have with 404 and
// its own error code; any other 404 (a proxy, a wrong address) says nothing
// about the table.
TableProbe classifyProbe(const HttpResponse& response) {
    const long status = response.status;
    if (response.successful() || status == 403) return TableProbe::Exists;
    // A refused key or a failing server tells nothing about the table, so these stay Unknown
    // rather than Missing.
    if (status == 401 || status >= 500) return TableProbe::Unknown;
    if (status == 404)
        return mentions(response.body, "pgrst205") || mentions(response.body, "could not find the table")
                   ? TableProbe::Missing
                   : TableProbe::Unknown;
    // For the remaining statuses, such as 400, an error code of the REST layer itself is taken as
    // a sign that the table is there.
    return mentions(response.body, "pgrst") ? TableProbe::Exists : TableProbe::Unknown;
}

// One probe of every table, at most `parallel` under way at once.
std::vector<TableProbe> probeAll(const HttpClient& http, const BackendConnection& backend,
                                 const std::vector<std::string>& tables, int parallel) {
    std::vector<TableProbe> probes(tables.size(), TableProbe::Unknown);
    std::atomic<std::size_t> next = 0;
    // `next++` hands each index to exactly one worker, so no two threads write the same element
    // and the list needs no lock.
    const auto work = [&] {
        for (std::size_t i = next++; i < tables.size(); i = next++) probes[i] = probeTable(http, backend, tables[i]);
    };
    // With 6 parallel and 2 tables two threads start; a `parallel` of 0 or less still gives one.
    const auto workers = std::min<std::size_t>(static_cast<std::size_t>(std::max(parallel, 1)), tables.size());
    {
        // Leaving this block joins the threads, so `probes` is complete before it is returned.
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) threads.emplace_back(work);
    }
    return probes;
}

}  // namespace

TableProbe probeTable(const HttpClient& http, const BackendConnection& backend, std::string_view table) {
    const auto result = http.send({
        .method = "GET",
        .url = backend.url + "/rest/v1/" + encodeUriComponent(table) + "?limit=0",
        .headers = {{"apikey", backend.anonKey}, {"authorization", "Bearer " + backend.anonKey}},
        .timeout = kProbeTimeout,
    });
    const auto* response = std::get_if<HttpResponse>(&result);
    return response ? classifyProbe(*response) : TableProbe::Unknown;
}

ProbeSummary summarizeProbes(const std::vector<TableProbe>& probes) {
    if (probes.empty()) return ProbeSummary::NoBackend;
    const auto count = [&](TableProbe kind) { return std::count(probes.begin(), probes.end(), kind); };
    const auto exists = count(TableProbe::Exists);
    const auto missing = count(TableProbe::Missing);
    // Two Exists and one Unknown give Ok, since only a Missing makes it Partial; with none
    // existing, a single Unknown outweighs the Missing ones.
    if (exists > 0) return missing == 0 ? ProbeSummary::Ok : ProbeSummary::Partial;
    return count(TableProbe::Unknown) > 0 ? ProbeSummary::Unknown : ProbeSummary::Empty;
}

ProbeSummary probeTables(const HttpClient& http, const Clock& clock, const BackendConnection& backend,
                         const std::vector<std::string>& tables, std::stop_token stop, const ProbeTiming& timing) {
    if (tables.empty()) return ProbeSummary::NoBackend;
    ProbeSummary summary = ProbeSummary::Unknown;
    for (int round = 1; round <= timing.rounds; ++round) {
        // `stop` is looked at only here, so a round under way finishes its requests.
        if (round > 1 && !pauseUnlessStopped(clock, stop, timing.pause)) break;
        summary = summarizeProbes(probeAll(http, backend, tables, timing.parallel));
        if (summary == ProbeSummary::Ok || summary == ProbeSummary::NoBackend) break;
    }
    return summary;
}

}  // namespace lumra::app
