#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/agent/stream_event.h"

namespace lumra::app {

// A file write that keeps coming back: the fingerprint of path and content
// and how often it was written.
struct LoopRecord {
    std::string reason = "loop";
    std::int32_t fp = 0;
    int repeatCount = 0;

    bool operator==(const LoopRecord&) const = default;
};

// The outcome of one agent run.
struct RunResult {
    bool ok = false;
    // The agent's final answer, or empty.
    std::string text;
    // One-shot runs: the whole standard output. Streamed runs: empty, except
    // for a run without a result record, where it holds the last output lines.
    std::string raw;
    // A run that reported no cost cost nothing, so sums and budget checks
    // never meet a missing value.
    double costUsd = 0.0;
    // Successful runs only.
    std::optional<int> numTurns;
    std::int64_t durationMs = 0;
    // On failure: "claude-max-turns", "claude-run-error" or the agent's own
    // error text, at most kMaxErrorLength characters.
    std::string error;
    // On kStuckLoopError: the write that kept coming back.
    std::optional<LoopRecord> loopDetail;
};

inline constexpr std::size_t kMaxErrorLength = 800;

// What a run's result record says about it (the caller adds durationMs).
// The agent reports a failed model request with subtype "success" but
// is_error set and the request's error as its result text, so is_error
// decides as much as the subtype does: either makes the run a failure.
RunResult runResultOf(const ResultRecord& record);

// The result record of a streamed run: the last line that parses to one.
// Lines after it that are not JSON are of no account.
std::optional<ResultRecord> findResultRecord(const std::vector<std::string>& lines);

}  // namespace lumra::app
