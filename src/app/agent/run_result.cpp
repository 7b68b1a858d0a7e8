/*
 * Finds the result record among a run's output lines and turns it into a RunResult, deciding
 * between success and failure.
 */
#include "app/agent/run_result.h"

#include "app/workspace/unicode_text.h"

namespace lumra::app {

RunResult runResultOf(const ResultRecord& record) {
    RunResult run;
    run.text = record.result.value_or("");
    run.costUsd = record.totalCostUsd.value_or(0.0);
    // A record without a subtype counts as a success unless `isError` is set.
    const bool failed = record.isError || (record.subtype && *record.subtype != "success");
    if (!failed) {
        run.ok = true;
        run.numTurns = record.numTurns;
        return run;
    }
    if (record.subtype == "error_max_turns")
        run.error = "claude-max-turns";
    else
        run.error = run.text.empty() ? "claude-run-error" : firstCodePoints(run.text, kMaxErrorLength);
    return run;
}

std::optional<ResultRecord> findResultRecord(const std::vector<std::string>& lines) {
    // Searching from the end stops at the last result record without parsing the lines before it.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        auto event = parseStreamLine(*line);
        if (!event.ok()) continue;
        if (auto* result = std::get_if<ResultRecord>(&event.value().payload)) return std::move(*result);
    }
    return std::nullopt;
}

}  // namespace lumra::app
