// How fast exec_streamed delivers a child's output through the window's
// web-channel object, against a plain read of the same child's pipe; how big
// its batches get; and whether memory stays bounded when the consumer of the
// batches lags behind.
//
// Usage: exec_streamed_bench [lines] [rounds] [lag-ms]   (default 1000000 7 5)
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host/bridge/host_commands.h"
#include "host/shell/web_bridge.h"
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

// Starts a new peak: the kernel lowers the high-water mark to what is
// resident now.
void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

struct StreamedRun {
    double seconds = 0;
    long lines = 0;            // stdout lines received
    qsizetype largestBatch = 0;  // in UTF-16 units, as the page receives it
    long batches = 0;
};

// One child through the real path: WebBridge::invoke (the slot the page
// calls), the command, the line reader, the mailbox and its batch limit, and
// the channelMessages signal on the main thread's event loop. The consumer
// only counts the messages of each batch, so the time is the path's own up to
// the signal; with `lag` it also sleeps that long per batch, like a page that
// cannot keep up.
StreamedRun streamedRun(long lines, std::chrono::milliseconds lag) {
    lumra::host::HostServices services;
    lumra::host::WebBridge webBridge;
    lumra::host::registerHostCommands(webBridge.bridge(), services);

    const QString exitMessage = QStringLiteral(R"("kind":"exit")");
    StreamedRun run;
    bool started = false;
    QObject::connect(&webBridge, &lumra::host::WebBridge::reply, [&](int, bool ok, const QString&) {
        started = ok;
        if (!ok) QCoreApplication::exit(1);
    });
    QObject::connect(&webBridge, &lumra::host::WebBridge::channelMessages, [&](const QString& batch) {
        ++run.batches;
        run.largestBatch = std::max(run.largestBatch, batch.size());
        // One "{" a message: every line, and the exit message once at the end.
        run.lines += batch.count(QChar(u'{'));
        if (lag.count() > 0) std::this_thread::sleep_for(lag);
        // The exit message is the last of the last batch.
        if (QStringView(batch).right(64).contains(exitMessage)) {
            --run.lines;
            QCoreApplication::quit();
        }
    });
    const Json args = {{"program", "/bin/sh"}, {"args", childArgs(lines)}, {"onEvent", {{"__channel__", 1}}}};

    const auto start = Clock::now();
    webBridge.invoke(1, "exec_streamed", QString::fromStdString(args.dump()));
    if (QCoreApplication::exec() != 0 || !started) throw std::runtime_error("exec_streamed failed");
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const long lines = argc > 1 ? std::stol(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 7;
    const auto lag = std::chrono::milliseconds(argc > 3 ? std::stol(argv[3]) : 5);

    std::vector<double> raw, streamed;
    long rawLines = 0;
    bool allLines = true;
    qsizetype largestBatch = 0;
    long batches = 0;
    resetPeakRss();
    const long rssStart = peakRssKib();
    // Alternating rounds, so a passing load on the machine hits both sides.
    for (int round = 0; round < rounds; ++round) {
        raw.push_back(rawPipeSeconds(lines, rawLines));
        const auto run = streamedRun(lines, std::chrono::milliseconds(0));
        streamed.push_back(run.seconds);
        allLines = allLines && run.lines == lines;
        largestBatch = std::max(largestBatch, run.largestBatch);
        batches = run.batches;
    }
    const long rssStreamed = peakRssKib();

    resetPeakRss();
    const long rssBeforeLag = peakRssKib();
    const auto lagging = streamedRun(lines, lag);
    const long rssLagging = peakRssKib();
    allLines = allLines && lagging.lines == lines;

    const double rawTime = median(raw), streamedTime = median(streamed);
    std::printf("lines: %ld a run, %d rounds (raw counted %ld, every streamed run complete: %s)\n", lines, rounds,
                rawLines, allLines ? "yes" : "no");
    std::printf("raw pipe read:  median %.3f s  (%.0f lines/s)\n", rawTime, static_cast<double>(lines) / rawTime);
    std::printf("exec_streamed:  median %.3f s  (%.0f lines/s)  = %.0f%% of the raw rate; %ld batches, largest %lld "
                "UTF-16 units\n",
                streamedTime, static_cast<double>(lines) / streamedTime, 100.0 * rawTime / streamedTime, batches,
                static_cast<long long>(largestBatch));
    std::printf("peak RSS over all rounds: +%ld KiB over %ld KiB\n", rssStreamed - rssStart, rssStart);
    std::printf("lagging consumer (%lld ms a batch): %.3f s, %ld batches, largest %lld UTF-16 units, peak RSS +%ld "
                "KiB\n",
                static_cast<long long>(lag.count()), lagging.seconds, lagging.batches,
                static_cast<long long>(lagging.largestBatch), rssLagging - rssBeforeLag);
    return allLines && rawLines == lines ? 0 : 1;
}
