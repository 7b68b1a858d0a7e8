/*
 * Launches the edit proxy as a child process and blocks until it announces an address, exits, runs
 * out of time or is told to stop. The process's output and exit handlers report into a shared
 * watch, where the first report settles the outcome, and the starting thread waits on that watch's
 * condition variable. The caller gets an address and a process id, or none, in which case a proxy
 * that has not reported its exit is killed first.
 */
#include "app/product/preview/edit_proxy.h"

#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/product/preview/preview_address.h"
#include "common/ascii_case.h"

namespace lumra::app {

namespace {

// An empty std::function would throw when called, so it is answered here as none.
template <class T>
std::optional<T> askHost(const std::function<std::optional<T>()>& question) {
    return question ? question() : std::nullopt;
}

// What the proxy has shown so far; shared with the host's reader threads,
// which may report after the wait has given up.
struct ProxyWatch {
    enum class Outcome { Waiting, Announced, Exited };

    std::mutex mutex;
    std::condition_variable changed;
    Outcome outcome = Outcome::Waiting;
    std::string url;

    // Later reports are dropped: an exit after the announcement leaves the outcome Announced and
    // the address in place.
    void settle(Outcome first, std::string announced = {}) {
        std::lock_guard lock(mutex);
        if (outcome != Outcome::Waiting) return;
        outcome = first;
        url = std::move(announced);
        changed.notify_all();
    }
};

}  // namespace

std::optional<EditProxy> startEditProxy(const HostProcesses& processes, const PreviewHost& host, const Clock& clock,
                                        const ProxyLaunch& launch, std::stop_token stop) {
    if (!startsWithIgnoringAsciiCase(launch.devUrl, "http://")) return std::nullopt;
    const auto port = askHost(host.editPort);
    const auto script = askHost(host.proxyScriptPath);
    if (!port || !script || script->empty()) return std::nullopt;

    auto watch = std::make_shared<ProxyWatch>();
    OutputHandlers handlers;
    // Both handlers hold the watch by shared pointer, so a report that comes after this function
    // has returned still finds it alive.
    handlers.lines = [watch](OutputStream, std::span<const std::string_view> lines) {
        for (const auto line : lines) {
            if (auto url = proxyAnnouncement(line)) {
                watch->settle(ProxyWatch::Outcome::Announced, std::move(*url));
                return;
            }
        }
    };
    handlers.exit = [watch](int) { watch->settle(ProxyWatch::Outcome::Exited); };

    CommandRequest request;
    request.program = "node";
    request.args = {*script, launch.devUrl, std::to_string(*port), launch.language, launch.sid};
    if (stop.stop_requested()) return std::nullopt;
    // The deadline is taken before the launch, so the time spent starting the process counts
    // towards the limit.
    const auto deadline = clock.now() + kProxyStartLimit;
    const auto pid = processes.start(request, std::move(handlers));
    if (!pid.ok()) return std::nullopt;

    // The callback takes the watch's lock, so it is in place before the wait
    // holds that lock and outlives the wait.
    const std::stop_callback wake(stop, [&watch] {
        std::lock_guard lock(watch->mutex);
        watch->changed.notify_all();
    });
    auto outcome = ProxyWatch::Outcome::Waiting;
    std::string url;
    {
        std::unique_lock lock(watch->mutex);
        // Stop is part of the condition because it does not change the outcome; without it the
        // wake-up would be taken for a spurious one and the wait would go on.
        clock.waitUntil(watch->changed, lock, deadline, [&] {
            return watch->outcome != ProxyWatch::Outcome::Waiting || stop.stop_requested();
        });
        outcome = watch->outcome;
        url = watch->url;
    }

    if (outcome == ProxyWatch::Outcome::Exited) return std::nullopt;
    if (outcome == ProxyWatch::Outcome::Announced && !stop.stop_requested()) return EditProxy{url, pid.value()};
    // Reached when the time ran out or a stop was requested, even if the address had been
    // announced by then; an exited proxy has already returned above.
    processes.kill(pid.value());
    return std::nullopt;
}

}  // namespace lumra::app
