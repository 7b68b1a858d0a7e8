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

// Counts what reaches the view's side of the bridge: the StreamEvents as JSON text.
class CountingChannel : public lumra::host::Channel {
public:
    // Gets what the view would get: the events of one read as JSON text.
    void sendSerialized(std::string messages) override {
        std::lock_guard lock(mutex_);
        bytes_ += messages.size();
        if (messages.find(R"("kind":"exit")") != std::string::npos) {
            done_ = true;
            changed_.notify_all();
            return;
        }
        // Every message ends with "}" and no line of `seq` holds one.
        long closing = 0;
        for (const char c : messages) closing += c == '}';
        lines_ += closing;
    }
    long waitForExit() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    long lines_ = 0;
    size_t bytes_ = 0;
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
    counted = channel->waitForExit();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
    long rawLines = 0, streamedLines = 0;
    const double raw = rawPipeSeconds(lines, rawLines);
    const long rssBefore = peakRssKib();
    const double streamed = streamedSeconds(lines, streamedLines);
    const long rssAfter = peakRssKib();

    std::printf("lines: %ld (raw counted %ld, streamed counted %ld)\n", lines, rawLines, streamedLines);
    std::printf("raw pipe read:  %.3f s  (%.0f lines/s)\n", raw, static_cast<double>(rawLines) / raw);
    std::printf("exec_streamed:  %.3f s  (%.0f lines/s)  = %.0f%% of the raw rate\n", streamed,
                static_cast<double>(streamedLines) / streamed, 100.0 * raw / streamed);
    std::printf("peak RSS: %ld KiB before the streamed run, %ld KiB after (+%ld KiB)\n", rssBefore, rssAfter,
                rssAfter - rssBefore);
    return streamedLines == lines && rawLines == lines ? 0 : 1;
}
