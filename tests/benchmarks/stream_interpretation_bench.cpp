// How long the build engine takes to make sense of one line of the agent's
// stream: parsing, the activity line, the build log and loop detection, on
// lines captured from real runs and repeated.
//
// Usage: stream_interpretation_bench [lines]   (default 100000)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/agent/activity.h"
#include "app/agent/build_log.h"
#include "app/agent/loop_detector.h"
#include "app/agent/stream_event.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace lumra::app;

// Reads only the `.jsonl` files directly in the fixtures folder, without descending into
// subfolders. The order in which the files come is unspecified, so the sequence fed to the loop
// detector can differ between machines.
std::vector<std::string> capturedLines() {
    std::vector<std::string> lines;
    for (const auto& file : std::filesystem::directory_iterator(LUMRA_AGENT_FIXTURES)) {
        if (file.path().extension() != ".jsonl") continue;
        std::ifstream in(file.path());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Sums over one replay. A line that fails to parse adds to parseSeconds and badLines but nothing
// to interpretSeconds.
struct Timing {
    double parseSeconds = 0;
    double interpretSeconds = 0;
    long activities = 0;
    long logEntries = 0;
    long badLines = 0;
};

// Parsing and interpreting are timed apart, line by line, so the share of
// each shows; the clock reads add a few tens of nanoseconds a line.
Timing replay(const std::vector<std::string>& lines, LoopDetector& detector) {
    Timing timing;
    BuildLog log;
    Clock::duration parsing{};
    Clock::duration interpreting{};
    for (const auto& line : lines) {
        const auto start = Clock::now();
        auto event = parseStreamLine(line);
        // This one reading ends the parsing span and starts the interpreting span, so no time
        // falls between the two.
        const auto parsed = Clock::now();
        parsing += parsed - start;
        if (!event.ok()) {
            ++timing.badLines;
            continue;
        }
        if (activityOf(event.value())) ++timing.activities;
        if (auto entry = buildLogEntryOf(event.value())) {
            log.add(std::move(*entry));
            ++timing.logEntries;
        }
        // The detector belongs to the caller, unlike the log, so that main can still ask it for
        // the write count and the loop after the replay.
        detector.feed(event.value());
        interpreting += Clock::now() - parsed;
    }
    timing.parseSeconds = std::chrono::duration<double>(parsing).count();
    timing.interpretSeconds = std::chrono::duration<double>(interpreting).count();
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::stol(argv[1]) : 100000;
    const auto captured = capturedLines();
    if (captured.empty()) {
        std::fprintf(stderr, "no captured lines in %s\n", LUMRA_AGENT_FIXTURES);
        return 1;
    }
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    // The copies are made before the clock starts, so they cost no measured time. The index wraps
    // around: with 3 captured lines and a count of 7 the order is 0, 1, 2, 0, 1, 2, 0.
    for (long i = 0; i < count; ++i) {
        lines.push_back(captured[static_cast<std::size_t>(i) % captured.size()]);
        bytes += lines.back().size();
    }

    LoopDetector detector;
    // This span also holds the clock reads and the loop itself, so it comes out above the sum of
    // the two timed parts.
    const auto wallStart = Clock::now();
    const Timing timing = replay(lines, detector);
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();

    // Microseconds a line over all lines, bad ones included: 0.5 s for 100000 lines is 5 us.
    const auto perLine = [&](double seconds) { return seconds * 1e6 / static_cast<double>(count); };
    std::printf("%ld lines (%zu captured lines repeated, %.0f bytes a line on average)\n", count, captured.size(),
                static_cast<double>(bytes) / static_cast<double>(count));
    std::printf("parsing:                          %.3f s, %.2f us a line\n", timing.parseSeconds,
                perLine(timing.parseSeconds));
    std::printf("activity + log + loop detection:  %.3f s, %.2f us a line\n", timing.interpretSeconds,
                perLine(timing.interpretSeconds));
    std::printf("all, wall clock:                  %.3f s, %.2f us a line\n", wallSeconds, perLine(wallSeconds));
    std::printf("activities %ld, log entries %ld, writes %d, loop %s, bad lines %ld\n", timing.activities,
                timing.logEntries, detector.writeCount(), detector.loop() ? "yes" : "no", timing.badLines);
    // A single unparsable line fails the run, though only after the figures are printed.
    return timing.badLines == 0 ? 0 : 1;
}
