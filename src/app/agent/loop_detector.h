#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/agent/run_result.h"
#include "app/agent/stream_event.h"

namespace lumra::app {

// The 32-bit djb2 hash of a UTF-8 text taken over its UTF-16 code units, as
// a signed 32-bit value. Loop reports go out as telemetry, so the value must
// be the one a JavaScript engine computes with int32 arithmetic.
std::int32_t djb2Utf16(std::string_view text);

// A run that ran out of turns while rewriting the same file is stuck, not
// merely unfinished.
inline constexpr std::string_view kStuckLoopError = "claude-stuck-loop";
// Writes a run must have made before its repeats count as a loop.
inline constexpr int kLoopMinWrites = 24;
// How often one write must repeat to count as a loop.
inline constexpr int kLoopMinRepeats = 5;

// Counts the agent's file writes (Write, Edit, MultiEdit) by fingerprint.
class LoopDetector {
public:
    void feed(const StreamEvent& event);

    int writeCount() const { return writes_; }

    // The most repeated write once the run has made at least kLoopMinWrites
    // writes and one repeats at least kLoopMinRepeats times; of equally
    // repeated writes, the one seen first.
    std::optional<LoopRecord> loop() const;

private:
    int writes_ = 0;
    // Fingerprints in the order first seen, with their counts.
    std::vector<LoopRecord> seen_;
    std::unordered_map<std::int32_t, std::size_t> indexOf_;
};

// The result of a run whose result record has the subtype "error_max_turns"
// when the detector saw a loop: a failure with kStuckLoopError, the run's
// cost and no text. Nothing for any other record, or when there was no loop
// (runResultOf then gives "claude-max-turns").
std::optional<RunResult> stuckLoopRunOf(const ResultRecord& record, const LoopDetector& detector);

}  // namespace lumra::app
