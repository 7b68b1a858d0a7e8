/*
 * Provides what the flow's actions share: input setters, starting and stopping runs, streamed
 * progress, the tool check and approval polling. beginRun raises the run id and stops the previous
 * run, and the PipelineRun it returns is the way later steps write, so results of a superseded run
 * are dropped. Runs and polling have separate stop sources, both guarded by mutex_, so either can
 * end without the other. cancelBuild and reset also remove the resume snapshot, while shutdown
 * leaves it.
 */
#include "app/pipeline/flow/pipeline_flow.h"

#include <algorithm>
#include <future>

#include "app/agent/activity.h"
#include "app/agent/build_log.h"
#include "app/pipeline/approval_polling.h"
#include "app/agent/plan_step_marker.h"

namespace lumra::app {

// The last three members are built from services_, not from the parameter, which has been moved
// from by then. This relies on services_ being declared before them in the class.
PipelineFlow::PipelineFlow(PipelineServices services)
    : services_(std::move(services)),
      repairSpending_(services_.database),
      snapshot_(services_.database),
      decisions_(services_.cloud, services_.http, services_.session) {}

PipelineFlow::~PipelineFlow() { shutdown(); }

// May run twice, once when the program ends and again from the destructor; requesting a stop a
// second time has no effect.
void PipelineFlow::shutdown() {
    stopApprovalPolling();
    publishStop_.request_stop();
    // The snapshot stays for the next start.
    stopRuns();
}

void PipelineFlow::setIdea(std::string idea) {
    services_.pipeline.update([&](PipelineState& state) {
        state.idea = std::move(idea);
        state.similarPrompt.reset();
    });
}

void PipelineFlow::setProjectType(std::optional<ProjectType> type) {
    services_.pipeline.update([&](PipelineState& state) { state.projectType = type; });
}

void PipelineFlow::setReferenceUrl(std::string url) {
    services_.pipeline.update([&](PipelineState& state) { state.referenceUrl = std::move(url); });
}

namespace {

// `paths` without duplicates and without those already in `other`.
std::vector<std::string> distinctFrom(std::vector<std::string> paths, const std::vector<std::string>& other) {
    // The first occurrence keeps its place: a, b, a, c with c in `other` gives a, b. A path is
    // moved only after both searches have read it.
    std::vector<std::string> kept;
    for (auto& path : paths)
        if (std::find(kept.begin(), kept.end(), path) == kept.end() &&
            std::find(other.begin(), other.end(), path) == other.end())
            kept.push_back(std::move(path));
    return kept;
}

}  // namespace

void PipelineFlow::setReferenceImages(std::vector<std::string> paths) {
    // A file already in the brand list stays there and is left out here, unlike in addImages,
    // where the later pick wins. setBrandImages mirrors this.
    services_.pipeline.update([&](PipelineState& state) {
        state.referenceImages = distinctFrom(std::move(paths), state.brandImages);
    });
}

void PipelineFlow::setBrandImages(std::vector<std::string> paths) {
    services_.pipeline.update([&](PipelineState& state) {
        state.brandImages = distinctFrom(std::move(paths), state.referenceImages);
    });
}

void PipelineFlow::addImages(ImageList list, const std::vector<std::string>& paths) {
    services_.pipeline.update([&](PipelineState& state) {
        const bool brand = list == ImageList::Brand;
        auto& target = brand ? state.brandImages : state.referenceImages;
        auto& other = brand ? state.referenceImages : state.brandImages;
        // A file picked again for the other list moves there.
        for (const auto& path : paths) std::erase(other, path);
        // New paths go behind the present ones, so a repeated pick does not change the order: a, b
        // plus b, c gives a, b, c.
        std::vector<std::string> all = target;
        all.insert(all.end(), paths.begin(), paths.end());
        target = distinctFrom(std::move(all), other);
    });
}

void PipelineFlow::setBuildQuality(BuildQuality quality) {
    services_.pipeline.update([&](PipelineState& state) { state.buildQuality = quality; });
}

void PipelineFlow::dismissSimilarPrompt() {
    services_.pipeline.update([](PipelineState& state) { state.similarPrompt.reset(); });
}

bool PipelineFlow::mayCloseWithoutAsking() const {
    const auto status = services_.pipeline.get().status;
    return status != PipelineStatus::Building && status != PipelineStatus::Healing;
}

PipelineRun PipelineFlow::beginRun(PipelineState& state) {
    // mutex_ is taken here from inside a store update. Code that holds mutex_ should therefore not
    // call the store, or the two could end up waiting for each other.
    std::lock_guard lock(mutex_);
    runStop_.request_stop();
    // A stop source cannot be reset once stopped, so the new run needs its own; earlier runs keep
    // their tokens of the old one.
    runStop_ = std::stop_source();
    return PipelineRun(services_.pipeline, ++state.runId, runStop_.get_token());
}

void PipelineFlow::stopRuns() {
    std::lock_guard lock(mutex_);
    runStop_.request_stop();
}

void PipelineFlow::fail(const PipelineRun& run, std::string error) {
    // Going through the run keeps a superseded run from putting its error over the screen of a
    // newer one.
    run.update([&](PipelineState& state) {
        state.status = PipelineStatus::Error;
        state.error = std::move(error);
        state.errorDetail.reset();
        state.buildPid.reset();
    });
}

ProgressHandler PipelineFlow::progressFor(const PipelineRun& run) {
    // What the lines of one read changed, applied in one store update when
    // the read's last line has been seen: a flood of agent output then costs
    // a few updates a second, not one per line.
    struct Pending {
        std::optional<ActivityKey> activity;
        std::optional<int> step;
        std::vector<BuildLogEntry> entries;
    };
    // Shared, because copying the handler copies its captures, and all copies have to collect into
    // the same batch.
    auto pending = std::make_shared<Pending>();
    return [run, pending](const RunProgress& progress) {
        if (progress.activity) pending->activity = progress.activity;
        // The highest step of the batch counts, so markers 2 and 3 in one read give 3.
        if (const auto step = planStepOf(progress.line)) pending->step = std::max(pending->step.value_or(0), *step);
        if (progress.event)
            if (auto entry = buildLogEntryOf(*progress.event)) pending->entries.push_back(std::move(*entry));
        if (!progress.lastInBatch || (!pending->activity && !pending->step && pending->entries.empty())) return;
        run.update([&](PipelineState& state) {
            if (pending->activity) state.buildActivityKey = pending->activity;
            if (pending->step && !state.plan.empty()) {
                // The step stays within the plan and does not go back: with 4 steps a marker 6
                // shows 4, and a later marker 2 leaves it at 4.
                const int shown = std::min(*pending->step, static_cast<int>(state.plan.size()));
                state.planStep = std::max(state.planStep, shown);
            }
            // The batch is emptied afterwards even when the run was superseded and the update did
            // not apply, so its entries are dropped, not kept for later.
            for (auto& entry : pending->entries) state.buildLog.add(std::move(entry));
        });
        *pending = Pending{};
    };
}

std::function<void(int pid)> PipelineFlow::pidKeeper(const PipelineRun& run) {
    // The agent ends through the run's stop; its id is only shown.
    return [run](int pid) { run.update([pid](PipelineState& state) { state.buildPid = pid; }); };
}

void PipelineFlow::logMessage(const PipelineRun& run, std::string_view text) {
    const auto entry = pipelineLogEntry(text);
    if (!entry) return;
    run.update([&](PipelineState& state) { state.buildLog.add(*entry); });
}

void PipelineFlow::writeSnapshot(const PipelineRun& run) {
    // Without the test, a superseded run could write back a snapshot that cancelBuild or reset had
    // already removed.
    if (run.current()) snapshot_.write(services_.pipeline.get());
}

void PipelineFlow::settleInBackground(std::optional<std::string> decisionId, DecisionAnswer answer) {
    if (!decisionId) return;
    services_.background([this, id = std::move(*decisionId), answer] { decisions_.settle(id, answer); });
}

PipelineFlow::ToolsCheck PipelineFlow::checkTools(const PipelineRun& run, bool checkNode, PhaseMode lane) {
    // Each check may take its full time limit when a program hangs; side by
    // side they keep a change's preflight well within what a waiting caller
    // (the browser's edit panel) gives it.
    std::future<std::optional<NodeTool>> node;
    if (checkNode)
        node = std::async(std::launch::async, [this] { return detectNode(services_.processes); });
    const auto claude = detectClaudeCode(services_.processes);
    // Waited for even when Claude Code is missing, so the Node.js check has ended before any
    // return below.
    const auto missingNode = checkNode ? node.get() : std::nullopt;
    if (!claude.installed) {
        run.update([lane](PipelineState& state) {
            state.status = PipelineStatus::NoClaude;
            // A change keeps its phase, so the screen's retry runs it again.
            if (lane == PhaseMode::Iterate) state.phaseMode = lane;
        });
        return ToolsCheck::NoClaude;
    }
    // Storing the version also tests the run: a superseded one ends here, even if Node.js is
    // missing as well.
    if (!run.update([&](PipelineState& state) { state.claudeVersion = claude.version; }))
        return ToolsCheck::Superseded;
    if (missingNode) {
        run.update([&](PipelineState& state) {
            state.status = PipelineStatus::NoNode;
            state.phaseMode = lane;
            state.missingNodeTool = missingNode;
        });
        return ToolsCheck::NoNode;
    }
    return run.current() ? ToolsCheck::Present : ToolsCheck::Superseded;
}

void PipelineFlow::cancelBuild() {
    // The state goes first, so when the stopped agent returns, its run is already superseded and
    // its failure cannot reach the screen.
    services_.pipeline.update([](PipelineState& state) { resetPipelineState(state, true); });
    // Ends the run's agent and checks with everything they started.
    stopRuns();
    stopApprovalPolling();
    snapshot_.remove();
}

void PipelineFlow::reset() {
    std::optional<std::string> pendingDecision;
    services_.pipeline.update([&](PipelineState& state) {
        // Read before the reset, and only while the specification awaits approval, when the
        // decision is still open. It is settled as cancelled at the end.
        if (state.status == PipelineStatus::ReviewSpec) pendingDecision = state.decisionClientId;
        resetPipelineState(state, false);
    });
    stopRuns();
    stopApprovalPolling();
    snapshot_.remove();
    settleInBackground(std::move(pendingDecision), DecisionAnswer::Cancelled);
}

void PipelineFlow::startApprovalPolling(std::string decisionId) {
    std::stop_token stop;
    {
        std::lock_guard lock(mutex_);
        pollStop_.request_stop();
        pollStop_ = std::stop_source();
        // The token is copied under the lock because a later call may replace pollStop_ while this
        // polling still runs.
        stop = pollStop_.get_token();
    }
    services_.background([this, decisionId = std::move(decisionId), stop] {
        const auto outcome = pollRemoteApproval(services_.pipeline, decisions_, decisionId, stop, services_.clock);
        // The whole build then runs on this background task. Passing true keeps confirmBuild from
        // settling a decision that was answered remotely; an outcome other than these two changes
        // nothing here.
        if (outcome == ApprovalOutcome::Approved) confirmBuild(true);
        if (outcome == ApprovalOutcome::Rejected) reset();
    });
}

void PipelineFlow::stopApprovalPolling() {
    std::lock_guard lock(mutex_);
    pollStop_.request_stop();
}

}  // namespace lumra::app
