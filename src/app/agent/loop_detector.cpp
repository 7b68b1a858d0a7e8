/*
 * Spots a run that keeps writing the same thing. LoopDetector::feed hashes path and content of
 * each write in an assistant turn into one 32-bit fingerprint and counts it, and loop picks the
 * most frequent one once both thresholds are met. stuckLoopRunOf turns that into a failed result,
 * so the run's events must be fed before its result record is judged.
 */
#include "app/agent/loop_detector.h"

#include "app/workspace/unicode_text.h"

namespace lumra::app {
namespace {

// Unsigned arithmetic wraps modulo 2^32 without undefined behaviour, and the
// conversion to int32_t keeps the bits, which is what "| 0" does in
// JavaScript.
std::uint32_t djb2Step(std::uint32_t hash, std::uint32_t unit) { return hash * 33u + unit; }

bool isWriteTool(const std::string& name) { return name == "Write" || name == "Edit" || name == "MultiEdit"; }

std::string writtenPath(const ToolInput& input) {
    // An empty `filePath` counts as missing and gives way to `path`.
    if (input.filePath && !input.filePath->empty()) return *input.filePath;
    return input.path.value_or("");
}

// What the write puts in the file: the new content, the list of edits, or the
// replaced and the replacing text.
std::string writtenContent(const ToolInput& input) {
    // Content that is present but empty still decides, unlike an empty path.
    if (input.content) return *input.content;
    if (input.editsJson) return *input.editsJson;
    // The NUL marks the border between the two texts: "ab" with "c" and "a" with "bc" would
    // otherwise hash alike.
    return input.oldString.value_or("") + '\0' + input.newString.value_or("");
}

std::int32_t fingerprintOf(const ToolInput& input) {
    const auto pathHash = static_cast<std::uint32_t>(djb2Utf16(writtenPath(input)));
    const auto contentHash = static_cast<std::uint32_t>(djb2Utf16(writtenContent(input)));
    return static_cast<std::int32_t>(pathHash * 31u + contentHash);
}

}  // namespace

std::int32_t djb2Utf16(std::string_view text) {
    std::uint32_t hash = 5381;
    for (const char32_t point : codePoints(text)) {
        if (point < 0x10000) {
            hash = djb2Step(hash, point);
        } else {
            // Splits the code point into its surrogate pair: U+1F600 has the offset 0xF600 and
            // gives 0xD83D, then 0xDE00.
            const std::uint32_t offset = point - 0x10000;
            hash = djb2Step(hash, 0xD800 + (offset >> 10));
            hash = djb2Step(hash, 0xDC00 + (offset & 0x3FF));
        }
    }
    return static_cast<std::int32_t>(hash);
}

void LoopDetector::feed(const StreamEvent& event) {
    const auto* turn = std::get_if<AssistantTurn>(&event.payload);
    if (!turn) return;
    for (const auto& tool : turn->toolUses) {
        if (!isWriteTool(tool.name)) continue;
        ++writes_;
        const std::int32_t fp = fingerprintOf(tool.input);
        // A new fingerprint maps to the index its record is about to take; a known one keeps its
        // index. New records start at 0 because the count goes up by one in either case.
        const auto [found, added] = indexOf_.try_emplace(fp, seen_.size());
        if (added) seen_.push_back({"loop", fp, 0});
        ++seen_[found->second].repeatCount;
    }
}

std::optional<LoopRecord> LoopDetector::loop() const {
    if (writes_ < kLoopMinWrites) return std::nullopt;
    const LoopRecord* most = nullptr;
    for (const auto& record : seen_)
        if (!most || record.repeatCount > most->repeatCount) most = &record;
    if (!most || most->repeatCount < kLoopMinRepeats) return std::nullopt;
    return *most;
}

std::optional<RunResult> stuckLoopRunOf(const ResultRecord& record, const LoopDetector& detector) {
    // A record without a subtype also ends here.
    if (record.subtype != "error_max_turns" || !detector.loop()) return std::nullopt;
    RunResult run;
    run.error = std::string(kStuckLoopError);
    run.costUsd = record.totalCostUsd.value_or(0.0);
    run.loopDetail = detector.loop();
    return run;
}

}  // namespace lumra::app
