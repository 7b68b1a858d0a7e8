// How fast exec_streamed delivers a child's output, against a plain read of
// the same child's pipe, and whether memory grows with the number of lines.
//
// Usage: exec_streamed_bench [lines]   (default 1000000)
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "host/bridge/bridge.h"
#include "host/bridge/host_commands.h"
#include "platform/child_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using lumra::host::Json;

// Peak resident memory of this process, in KiB.
long peakRssKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

std::vector<std::string> childArgs(long lines) { return {"-c", "seq 1 " + std::to_string(lines)}; }

double rawPipeSeconds(long lines, long& counted) {
    const auto start = Clock::now();
    auto child = lumra::platform::ChildProcess::launch({"/bin/sh", childArgs(lines), {}, {}, false});
    if (!child) throw std::runtime_error(child.error());
    auto pipe = child.value()->takeStdout();
    char buffer[8192];
    counted = 0;
    for (std::ptrdiff_t n; (n = pipe.read(buffer, sizeof buffer)) > 0;)
        for (std::ptrdiff_t i = 0; i < n; ++i) counted += buffer[i] == '\n';
    child.value()->waitForEnd();
    child.value()->release();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes what reaches the view's side of the bridge, the StreamEvents as JSON
// text, as cheaply as the real consumer (which only appends it to a batch):
// it keeps the sizes, and the line count is checked once at the end.
class CountingChannel : public lumra::host::Channel {
public:
    void sendSerialized(std::string messages) override {
        std::lock_guard lock(mutex_);
        if (messages.size() < 40 && messages.find(R"("kind":"exit")") != std::string::npos) {
            done_ = true;
            changed_.notify_all();
            return;
        }
        bytes_ += messages.size();
        ++batches_;
    }
    void waitForExit() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
    }
    // `expectedLines` when the bytes received are exactly those lines, else -1:
    // each line of `seq` is {"kind":"stdout","line":"<digits>"}, and the lines
    // of one batch are joined by ",".
    long linesReceived(long expectedLines) {
        std::lock_guard lock(mutex_);
        size_t expectedBytes = 0;
        for (long i = 1; i <= expectedLines; ++i) expectedBytes += 27 + std::to_string(i).size();
        expectedBytes += static_cast<size_t>(expectedLines) - batches_;
        return bytes_ == expectedBytes ? expectedLines : -1;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t bytes_ = 0;
    size_t batches_ = 0;
    bool done_ = false;
};

double streamedSeconds(long lines, long& counted) {
    auto channel = std::make_shared<CountingChannel>();
    lumra::host::Bridge bridge([channel](std::int64_t) { return channel; });
    lumra::host::HostServices services;
    lumra::host::registerHostCommands(bridge, services);
    const Json args = {{"program", "/bin/sh"}, {"args", childArgs(lines)}, {"onEvent", {{"__channel__", 1}}}};

    const auto start = Clock::now();
    std::promise<bool> started;
    bridge.invoke("exec_streamed", args.dump(), [&](lumra::Result<Json> r) { started.set_value(r.ok()); });
    if (!started.get_future().get()) throw std::runtime_error("exec_streamed failed");
    channel->waitForExit();
    const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    counted = channel->linesReceived(lines);
    return elapsed;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 7;
    std::vector<double> raw, streamed;
    long rawLines = 0, streamedLines = 0;
    long rssBefore = 0;
    // Alternating rounds, so a passing load on the machine hits both sides.
    for (int round = 0; round < rounds; ++round) {
        raw.push_back(rawPipeSeconds(lines, rawLines));
        if (round == 0) rssBefore = peakRssKib();
        streamed.push_back(streamedSeconds(lines, streamedLines));
    }
    const long rssAfter = peakRssKib();
    const double rawTime = median(raw), streamedTime = median(streamed);

    std::printf("lines: %ld a run, %d rounds (raw counted %ld, streamed counted %ld)\n", lines, rounds, rawLines,
                streamedLines);
    std::printf("raw pipe read:  median %.3f s  (%.0f lines/s)\n", rawTime, static_cast<double>(lines) / rawTime);
    std::printf("exec_streamed:  median %.3f s  (%.0f lines/s)  = %.0f%% of the raw rate\n", streamedTime,
                static_cast<double>(lines) / streamedTime, 100.0 * rawTime / streamedTime);
    std::printf("peak RSS: %ld KiB after the first raw run, %ld KiB after all streamed runs (+%ld KiB)\n", rssBefore,
                rssAfter, rssAfter - rssBefore);
    return streamedLines == lines && rawLines == lines ? 0 : 1;
}
