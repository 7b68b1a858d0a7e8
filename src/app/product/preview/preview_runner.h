#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/host_processes.h"
#include "app/foundation/subscription.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/preview/preview_host.h"
#include "app/session/background_runner.h"
#include "common/clock.h"
#include "common/result.h"

namespace lumra::app {

// What the preview works with. Everything outlives the runner.
struct PreviewServices {
    PipelineStore& pipeline;
    HostProcesses processes;
    PreviewHost host;
    std::function<std::string()> language;  // the interface language now
    BackgroundRunner background;            // where the edit proxy is started
    std::function<std::int64_t()> nowMs;    // wall time, milliseconds since the epoch
    const Clock& clock = steadyClock();
};

// Runs the open product on this computer: installs its dependencies when
// they are missing, starts its development server (`npm run dev`), takes the
// local address the server prints and, for an http server, puts the edit
// proxy in front of it so the page opened in the browser carries the edit
// panel. The preview's fields of the pipeline state say where it stands.
//
// A preview belongs to the product and the start it came from: each start
// takes a new preview generation, and Stop, a reset and opening a product
// move the generation on. A start writes only while its generation and
// product are the pipeline's, so a superseded start never writes; the runner
// watches the pipeline and ends what a superseded start runs (the
// installation, the server, the proxy).
class PreviewRunner {
public:
    explicit PreviewRunner(PreviewServices services);
    // Ends what the starts still run; every startPreview must have returned
    // before the runner goes.
    ~PreviewRunner();
    PreviewRunner(const PreviewRunner&) = delete;
    PreviewRunner& operator=(const PreviewRunner&) = delete;

    // Starts the preview of the open product and returns when its
    // development server has ended (or the start failed or was superseded),
    // so the caller runs it on a worker. Does nothing without a product
    // folder or while a preview installs, starts or runs.
    void startPreview();
    // Back to idle at once; the start's installation, server and proxy are
    // ended.
    void stopPreview();
    // Opens the running preview's address in the default browser.
    Status openInBrowser() const;
    // The running preview's development server address, without the edit
    // proxy in front (so a page loaded from it carries no edit panel); none
    // while the open product's preview does not run.
    std::optional<std::string> developmentAddress() const;
    // The program is ending: whatever the starts run is ended.
    void shutdown();

private:
    struct Attempt;

    std::shared_ptr<Attempt> begin();
    void run(const std::shared_ptr<Attempt>& attempt);
    // Once the server has printed its address: the edit proxy in front of
    // it, then the address to open.
    void connect(const std::shared_ptr<Attempt>& attempt, const std::string& devUrl, const std::string& sid);
    // Applies `change` while the attempt is the pipeline's current start, in
    // one store update; answers whether `change` was applied and agreed.
    bool write(const Attempt& attempt, const std::function<bool(PipelineState&)>& change) const;
    // The start failed: the preview shows its error state and the message
    // goes to the pipeline's error.
    void failStart(const Attempt& attempt, std::string message) const;
    // Asks every start that `state` has superseded to end what it runs.
    void endSuperseded(const PipelineState& state);
    std::string panelLanguage() const;

    PreviewServices services_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Attempt>> attempts_;  // the starts under way
    Subscription watch_;
};

}  // namespace lumra::app
