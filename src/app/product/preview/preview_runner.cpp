/*
 * Drives a preview from installation through the development server to the address shown, and
 * tears it down again. startPreview takes a generation in begin and then stays in run until the
 * server ends; the first address the server prints hands over to connect on a background runner,
 * which starts the proxy and publishes the address. Progress is written through the pipeline store
 * under a check that the attempt is still current. Ending works through each attempt's stop
 * source, while run and connect settle under the attempt's mutex which of them ends the proxy.
 */
#include "app/product/preview/preview_runner.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <stop_token>

#include "app/product/preview/edit_proxy.h"
#include "app/product/preview/preview_address.h"

namespace lumra::app {

namespace {

namespace fs = std::filesystem;

// npm writes this file only once an installation has succeeded, so an
// interrupted or failed installation is done again at the next start.
constexpr const char* kDependencyMarker = "node_modules/.package-lock.json";

// An error while asking, such as a folder that may not be read, counts as no file.
bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// begin refuses a new start in these states. Idle and Error are not among them, so a failed
// preview can be started again.
bool isUnderWay(PreviewStatus status) {
    return status == PreviewStatus::Installing || status == PreviewStatus::Starting ||
           status == PreviewStatus::Running;
}

// Address, editor flag and process id go together, so no state keeps an address without its
// server. The start time is dropped for Idle alone and stays on an error.
void clearPreview(PipelineState& state, PreviewStatus status) {
    state.previewStatus = status;
    state.previewUrl.reset();
    state.previewHasEditor = false;
    state.previewPid.reset();
    if (status == PreviewStatus::Idle) state.previewStartedAt.reset();
}

}  // namespace

// One start of the preview: the product and generation it belongs to, the
// Stop that ends what it runs, and what its development server and edit
// proxy have done so far.
struct PreviewRunner::Attempt {
    std::string projectDir;
    std::uint64_t generation = 0;
    std::stop_source stop;

    std::mutex mutex;  // guards proxyPid together with serverExited, and devUrl
    std::optional<int> proxyPid;
    std::optional<std::string> devUrl;
    std::atomic<bool> serverExited = false;

    // Both must match: a moved generation means a newer start or a Stop, a different folder means
    // another product was opened.
    bool current(const PipelineState& state) const {
        return state.previewGeneration == generation && state.projectDir == projectDir;
    }
};

PreviewRunner::PreviewRunner(PreviewServices services) : services_(std::move(services)) {
    watch_ = services_.pipeline.subscribe([this](const PipelineState& state) { endSuperseded(state); });
}

PreviewRunner::~PreviewRunner() {
    // The subscription goes first, since its callback uses this runner's attempts and mutex.
    watch_.reset();
    shutdown();
}

void PreviewRunner::shutdown() {
    std::vector<std::shared_ptr<Attempt>> running;
    {
        // The list is copied and the lock released before the stops are requested, because
        // request_stop runs the registered callbacks on this very thread. The generation does not
        // move here, so the attempts stay current and run can still record how they ended.
        std::lock_guard lock(mutex_);
        running = attempts_;
    }
    for (const auto& attempt : running) attempt->stop.request_stop();
}

void PreviewRunner::endSuperseded(const PipelineState& state) {
    std::vector<std::shared_ptr<Attempt>> ending;
    {
        std::lock_guard lock(mutex_);
        // Attempts already asked to stop are passed over, so repeated state changes do not ask
        // them again.
        for (const auto& attempt : attempts_)
            if (!attempt->current(state) && !attempt->stop.stop_requested()) ending.push_back(attempt);
    }
    // Ends the installation and the server through their requests' stop.
    for (const auto& attempt : ending) attempt->stop.request_stop();
}

// Anything that does not start with "en" becomes Turkish, including a missing language function;
// "en-US" gives "en".
std::string PreviewRunner::panelLanguage() const {
    const std::string language = services_.language ? services_.language() : "";
    return language.starts_with("en") ? "en" : "tr";
}

bool PreviewRunner::write(const Attempt& attempt, const std::function<bool(PipelineState&)>& change) const {
    // The check sits inside the store update, so the attempt cannot be superseded between the
    // check and the change; for a superseded attempt the change is not run at all.
    return services_.pipeline.update([&](PipelineState& state) { return attempt.current(state) && change(state); });
}

// An attempt ended by Stop also gets here when its command fails; the write is then refused and no
// error is shown for it.
void PreviewRunner::failStart(const Attempt& attempt, std::string message) const {
    write(attempt, [&](PipelineState& state) {
        clearPreview(state, PreviewStatus::Error);
        state.error = std::move(message);
        return true;
    });
}

std::shared_ptr<PreviewRunner::Attempt> PreviewRunner::begin() {
    auto attempt = std::make_shared<Attempt>();
    const bool begun = services_.pipeline.update([&](PipelineState& state) {
        // Testing the status and claiming the preview happen in one update, so of two simultaneous
        // starts one is turned away.
        if (!state.projectDir || state.projectDir->empty() || isUnderWay(state.previewStatus)) return false;
        attempt->projectDir = *state.projectDir;
        // Raising the number makes every earlier attempt stale: after 4 becomes 5, an attempt
        // holding 4 can no longer write.
        attempt->generation = ++state.previewGeneration;
        clearPreview(state, PreviewStatus::Starting);
        state.previewStartedAt = services_.nowMs();
        return true;
    });
    if (!begun) return nullptr;
    // An attempt superseded before it is listed here misses the watch's stop request, but the
    // first write in run refuses it before any command starts.
    std::lock_guard lock(mutex_);
    attempts_.push_back(attempt);
    return attempt;
}

void PreviewRunner::startPreview() {
    const auto attempt = begin();
    if (!attempt) return;
    // However the start ends, an edit proxy still being started ends with
    // it, and the start is forgotten.
    struct Forget {
        PreviewRunner& runner;
        const std::shared_ptr<Attempt>& attempt;
        // A destructor does this so that each return from run, and an exception too, passes
        // through it.
        ~Forget() {
            attempt->stop.request_stop();
            std::lock_guard lock(runner.mutex_);
            std::erase(runner.attempts_, attempt);
        }
    } forget{*this, attempt};
    run(attempt);
}

void PreviewRunner::stopPreview() {
    services_.pipeline.update([](PipelineState& state) {
        // The new generation and the idle fields go in together; from then on the ended attempt's
        // writes are refused, so its exit cannot overwrite Idle.
        ++state.previewGeneration;
        clearPreview(state, PreviewStatus::Idle);
    });
    // At once rather than when the watch hears of it, so the server is being
    // ended when Stop returns.
    endSuperseded(services_.pipeline.get());
}

Status PreviewRunner::openInBrowser() const {
    const auto state = services_.pipeline.get();
    if (state.previewStatus != PreviewStatus::Running || !state.previewUrl)
        return fail("the preview is not running, so it has no address to open");
    if (!services_.host.openInBrowser) return fail("no browser opener is available");
    return services_.host.openInBrowser(*state.previewUrl);
}

void PreviewRunner::run(const std::shared_ptr<Attempt>& attempt) {
    const auto& processes = services_.processes;
    const fs::path folder = attempt->projectDir;
    const auto stop = attempt->stop.get_token();

    // Without its own package.json, npm would look for one in the folders
    // above and install there.
    if (!isFile(folder / "package.json"))
        return failStart(*attempt, "the product folder " + attempt->projectDir + " has no package.json to run");

    if (!isFile(folder / kDependencyMarker)) {
        // A refused write means the attempt was superseded, so nothing is installed for it.
        if (!write(*attempt, [](PipelineState& state) {
                if (state.previewStatus == PreviewStatus::Starting) state.previewStatus = PreviewStatus::Installing;
                return true;
            }))
            return;
        CommandRequest install;
        install.program = "npm";
        install.args = {"install"};
        install.cwd = attempt->projectDir;
        install.stop = stop;
        const auto installed = runCommand(processes, install);
        if (!installed.ok()) return failStart(*attempt, installed.error());
    }

    if (!write(*attempt, [](PipelineState& state) {
            if (state.previewStatus != PreviewStatus::Starting && state.previewStatus != PreviewStatus::Installing)
                return false;
            state.previewStatus = PreviewStatus::Starting;
            return true;
        }))
        return;

    std::string sid;
    // A missing function and a failed registration both leave the identity empty; the preview goes
    // on without one.
    if (services_.host.openEditPanel) sid = services_.host.openEditPanel(attempt->projectDir).value_or("");
    // Registering the panel happens outside any store update, so the attempt is checked once more
    // before a server is started for it.
    if (!attempt->current(services_.pipeline.get())) return;

    CommandRequest server;
    server.program = "npm";
    server.args = {"run", "dev"};
    server.cwd = attempt->projectDir;
    server.stop = stop;
    bool addressFound = false;
    const auto onLine = [&](OutputStream, std::string_view line, bool) {
        // The first address wins; servers may print several, and a second one would start another
        // proxy.
        if (addressFound) return;
        auto devUrl = devServerAddress(line);
        if (!devUrl) return;
        addressFound = true;
        // Starting the proxy can wait for the whole of kProxyStartLimit, so it runs elsewhere and
        // this handler returns to the server's output. The attempt is captured by value and stays
        // alive even if run ends first.
        services_.background([this, attempt, devUrl = std::move(*devUrl), sid] { connect(attempt, devUrl, sid); });
    };
    std::optional<int> serverPid;
    const auto onStarted = [&](int pid) {
        serverPid = pid;
        // A start superseded while its server was starting ends the server at
        // once: the stop's callback runs as soon as it is registered.
        if (!write(*attempt, [pid](PipelineState& state) {
                state.previewPid = pid;
                return true;
            }))
            attempt->stop.request_stop();
    };
    // Blocks for the server's whole life, which is why the two handlers may refer to local
    // variables.
    const auto exited = runStreamed(processes, server, onLine, onStarted);
    if (!exited.ok()) return failStart(*attempt, exited.error());

    std::optional<int> proxyPid;
    {
        // Setting the flag and reading the proxy's id under one lock leaves no gap: either connect
        // has stored the id and it is killed here, or connect sees the flag, finds its address
        // refused and kills the proxy itself.
        std::lock_guard lock(attempt->mutex);
        attempt->serverExited = true;
        proxyPid = attempt->proxyPid;
    }
    if (proxyPid) processes.kill(*proxyPid);
    write(*attempt, [&](PipelineState& state) {
        // A status still at Starting means no address was ever shown, which is an error whatever
        // the exit code, 0 included. After Running, the server's end is an ordinary return to
        // Idle, made when the recorded process is this one.
        if (state.previewStatus == PreviewStatus::Starting) {
            clearPreview(state, PreviewStatus::Error);
            state.error = "npm run dev ended with code " + std::to_string(exited.value()) +
                          " before it printed a local address";
        } else if (serverPid && state.previewPid == serverPid) {
            clearPreview(state, PreviewStatus::Idle);
        }
        return true;
    });
}

void PreviewRunner::connect(const std::shared_ptr<Attempt>& attempt, const std::string& devUrl,
                            const std::string& sid) {
    // No proxy is not a failure here: the server's own address is shown instead, without the
    // editor.
    const auto proxy = startEditProxy(services_.processes, services_.host, services_.clock,
                                      ProxyLaunch{devUrl, panelLanguage(), sid}, attempt->stop.get_token());
    {
        // The server's address is stored before the status turns Running, so developmentAddress
        // finds it once that status is visible.
        std::lock_guard lock(attempt->mutex);
        if (!attempt->serverExited && proxy) attempt->proxyPid = proxy->pid;
        attempt->devUrl = devUrl;
    }
    // The server's end is checked in the same update that shows the address,
    // so a server that ended meanwhile is never shown as running.
    const bool shown = write(*attempt, [&](PipelineState& state) {
        if (attempt->serverExited || state.previewStatus != PreviewStatus::Starting) return false;
        state.previewUrl = proxy ? proxy->url : devUrl;
        state.previewHasEditor = proxy.has_value();
        state.previewStatus = PreviewStatus::Running;
        return true;
    });
    // Covers a proxy that came up for a server already gone or an attempt already superseded.
    if (!shown && proxy) services_.processes.kill(proxy->pid);
}

std::optional<std::string> PreviewRunner::developmentAddress() const {
    const auto state = services_.pipeline.get();
    if (state.previewStatus != PreviewStatus::Running) return std::nullopt;
    std::vector<std::shared_ptr<Attempt>> running;
    {
        // The runner's lock is released before an attempt's own lock is taken, so the two are not
        // held together.
        std::lock_guard lock(mutex_);
        running = attempts_;
    }
    for (const auto& attempt : running) {
        // A superseded attempt can stay listed until its processes have ended, so the one matching
        // the state is picked out.
        if (!attempt->current(state)) continue;
        std::lock_guard lock(attempt->mutex);
        if (!attempt->serverExited) return attempt->devUrl;
    }
    return std::nullopt;
}

}  // namespace lumra::app
