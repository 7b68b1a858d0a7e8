#include "app/pipeline/gates/smoke_test.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "app/pipeline/gates/missing_script.h"
#include "app/pipeline/gates/output_tail.h"

namespace lumra::app {

namespace {

using std::chrono::milliseconds;

// Ends a running npm command once its time limit passes. The host ends the
// whole tree, so test servers or watchers that npm started go with it.
class Watchdog {
public:
    Watchdog(const HostProcesses& processes, const Clock& clock, milliseconds limit)
        : processes_(processes), clock_(clock), deadline_(clock.now() + limit) {}

    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void watch(int pid) {
        thread_ = std::jthread([this, pid] { run(pid); });
    }

    bool timedOut() const {
        std::lock_guard lock(mutex_);
        return timedOut_;
    }

private:
    void run(int pid) {
        std::unique_lock lock(mutex_);
        if (clock_.waitUntil(changed_, lock, deadline_, [this] { return finished_; })) return;
        timedOut_ = true;
        lock.unlock();
        processes_.kill(pid);
    }

    const HostProcesses& processes_;
    const Clock& clock_;
    Clock::TimePoint deadline_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = false;
    bool timedOut_ = false;
    std::jthread thread_;  // last: joined before the members it uses go away
};

std::string durationText(milliseconds limit) {
    const auto count = limit.count();
    if (count % 60'000 == 0) return std::to_string(count / 60'000) + " min";
    if (count % 1000 == 0) return std::to_string(count / 1000) + " s";
    return std::to_string(count) + " ms";
}

struct Step {
    OutputTail tail{kSmokeTailLines};
    Result<int> code = fail("not run");
    bool timedOut = false;
    bool stopped = false;
};

Step runNpm(const HostProcesses& processes, const std::filesystem::path& folder, std::vector<std::string> args,
            std::map<std::string, std::string> env, milliseconds limit, const std::stop_token& stop,
            const Clock& clock) {
    CommandRequest request;
    request.program = "npm";
    request.args = std::move(args);
    request.cwd = folder.string();
    request.env = std::move(env);
    request.stop = stop;

    Step step;
    auto watchdog = std::make_unique<Watchdog>(processes, clock, limit);
    step.code = runStreamed(
        processes, request, [&step](OutputStream, std::string_view line, bool) { step.tail.add(line); },
        [&watchdog](int pid) { watchdog->watch(pid); });
    step.timedOut = watchdog->timedOut();
    step.stopped = !step.timedOut && stop.stop_requested();
    watchdog.reset();
    return step;
}

SmokeResult outcome(TestStatus status, std::string detail = {}, std::optional<SmokeStep> kind = std::nullopt) {
    return SmokeResult{status, std::move(detail), kind, false};
}

SmokeResult failure(const Step& step, SmokeStep kind, const std::string& command, milliseconds limit) {
    SmokeResult result;
    result.status = TestStatus::Fail;
    result.kind = kind;
    if (!step.code.ok()) {
        result.detail = command + " could not start: " + step.code.error();
        result.toolMissing = true;
        return result;
    }
    result.detail = step.tail.last(kSmokeDetailLines);
    if (step.timedOut || step.stopped) {
        if (!result.detail.empty()) result.detail += '\n';
        result.detail += step.timedOut ? command + " did not finish within " + durationText(limit) + " and was stopped."
                                       : command + " was stopped.";
    }
    return result;
}

bool succeeded(const Step& step) {
    return step.code.ok() && step.code.value() == 0 && !step.timedOut && !step.stopped;
}

// A command that ran to its own end, so its output can be trusted to say
// what happened.
bool ranToItsEnd(const Step& step) { return step.code.ok() && !step.timedOut && !step.stopped; }

}  // namespace

SmokeResult runSmokeTest(const HostProcesses& processes, const std::filesystem::path& folder, std::stop_token stop,
                         const SmokeTimeLimits& limits, const Clock& clock) {
    const Step build = runNpm(processes, folder, {"run", "build"}, {}, limits.build, stop, clock);
    if (ranToItsEnd(build) && isMissingScript(build.tail.lines(), "build", folder))
        return outcome(TestStatus::Skipped);
    if (!succeeded(build)) return failure(build, SmokeStep::Build, "npm run build", limits.build);
    if (stop.stop_requested()) return outcome(TestStatus::Fail, "npm test was stopped.", SmokeStep::Test);

    const Step test = runNpm(processes, folder, {"test"}, {{"CI", "true"}}, limits.test, stop, clock);
    if (ranToItsEnd(test) && isMissingScript(test.tail.lines(), "test", folder))
        return outcome(TestStatus::Pass);
    if (!succeeded(test)) return failure(test, SmokeStep::Test, "npm test", limits.test);
    return outcome(TestStatus::Pass);
}

}  // namespace lumra::app
