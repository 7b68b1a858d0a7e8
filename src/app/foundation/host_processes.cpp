#include "app/foundation/host_processes.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace lumra::app {

namespace {

constexpr std::size_t kExitDetailLength = 500;

// The first characters of a text, never cutting a UTF-8 sequence in two.
std::string leadingText(const std::string& text, std::size_t length) {
    if (text.size() <= length) return text;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return text.substr(0, length);
}

}  // namespace

Result<CommandOutput> runCommand(const HostProcesses& processes, const CommandRequest& request,
                                 bool allowNonZeroExit) {
    auto output = processes.run(request);
    if (!output.ok() || allowNonZeroExit || output.value().code == 0) return output;
    const auto& done = output.value();
    const std::string& detail = done.stderrText.empty() ? done.stdoutText : done.stderrText;
    return fail("exec " + request.program + " exited " + std::to_string(done.code) + ": " +
                leadingText(detail, kExitDetailLength));
}

Result<int> runStreamed(const HostProcesses& processes, const CommandRequest& request, const LineHandler& onLine,
                        const std::function<void(int pid)>& onStarted) {
    // Shared with the host's reader threads, which hold the handlers until
    // they have reported the exit.
    struct Shared {
        std::mutex lineMutex;  // one line at a time across both streams
        std::mutex exitMutex;
        std::condition_variable exited;
        std::optional<int> code;
    };
    auto shared = std::make_shared<Shared>();

    OutputHandlers handlers;
    handlers.lines = [shared, onLine](OutputStream stream, std::span<const std::string_view> lines) {
        std::lock_guard lock(shared->lineMutex);
        for (std::size_t i = 0; i < lines.size(); ++i) onLine(stream, lines[i], i + 1 == lines.size());
    };
    handlers.exit = [shared](int code) {
        std::lock_guard lock(shared->exitMutex);
        shared->code = code;
        shared->exited.notify_all();
    };

    if (request.stop.stop_requested()) return -1;
    const auto pid = processes.start(request, std::move(handlers));
    if (!pid.ok()) return fail(pid.error());
    if (onStarted) onStarted(pid.value());
    // Runs at once when the stop came while the program was starting.
    const std::stop_callback stop(request.stop, [&processes, pid = pid.value()] { processes.kill(pid); });

    std::unique_lock lock(shared->exitMutex);
    shared->exited.wait(lock, [&] { return shared->code.has_value(); });
    return *shared->code;
}

}  // namespace lumra::app
