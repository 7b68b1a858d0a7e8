/*
 * Carries one Android packaging request from start to finish on the calling thread and reports it
 * through the shared pipeline state. package claims the state under a new request number; run then
 * deletes the old output, checks the prerequisites, streams the agent and checks what it left.
 * Later writes by the request go through update, which drops them once the number, the status or
 * the stop token no longer matches. The mutex guards the stop source, and active_ tells the state
 * subscriber which request is running.
 */
#include "app/pipeline/flow/android_packaging.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/foundation/diagnostics.h"
#include "app/mobile/aab_signature.h"
#include "app/mobile/android_app_id.h"
#include "app/mobile/android_prerequisites.h"
#include "app/mobile/android_prompts.h"
#include "app/product/errors/classify_error.h"
#include "app/product/errors/error_texts.h"

namespace lumra::app {

namespace fs = std::filesystem;

namespace {

// The failure texts are failure codes of the error bundles, so the
// classification words them too when they come back as an error.
constexpr std::string_view kNoJava = "android-no-java";
constexpr std::string_view kOldJava = "android-old-java";
constexpr std::string_view kNoSdk = "android-no-sdk";
constexpr std::string_view kUnsigned = "android-unsigned";
constexpr std::string_view kFailed = "android-failed";  // the fallback of an unexpected failure
constexpr std::string_view kIncomplete = "android-incomplete";  // the fallback of a run without output

// The bundles are compiled in: a code they lack is a fault of the build.
std::string codeText(std::string_view language, std::string_view code) {
    const auto& codes = errorTexts(language).codes;
    const auto found = codes.find(code);
    if (found == codes.end()) throw std::logic_error("no error text for " + std::string(code));
    return found->second;
}

// Both languages are looked up at once, so a code missing from either bundle throws even when the
// other language is wanted.
LocalizedText fallbackOf(std::string_view code) { return {codeText("tr", code), codeText("en", code)}; }

// The search goes on behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. `from` must not be empty: it would match at every position and the loop
// would not end.
void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string prerequisiteText(const AndroidPrerequisites& found, std::string_view language) {
    switch (found.issue) {
    case AndroidPrerequisiteIssue::NoJava: return codeText(language, kNoJava);
    case AndroidPrerequisiteIssue::OldJava: {
        std::string text = codeText(language, kOldJava);
        // A major version that is not known is shown as "?".
        replaceAll(text, "{{major}}", found.javaMajor ? std::to_string(*found.javaMajor) : "?");
        replaceAll(text, "{{minimum}}", std::to_string(kMinimumJavaMajor));
        return text;
    }
    case AndroidPrerequisiteIssue::NoSdk: return codeText(language, kNoSdk);
    case AndroidPrerequisiteIssue::None: break;
    }
    return codeText(language, kFailed);
}

// Whether the prerequisites stop the request: any issue, except a missing
// SDK when the user asked to try anyway (the SDK may be somewhere the
// look-up does not know).
bool stops(AndroidPrerequisiteIssue issue, bool tryAnyway) {
    return issue != AndroidPrerequisiteIssue::None && !(issue == AndroidPrerequisiteIssue::NoSdk && tryAnyway);
}

// Leaves nativeStatus, nativeArtifact and nativeRequest to the caller. The request number must
// survive, because late states are recognised by its growth.
void clearOutcome(PipelineState& state) {
    state.nativeApkPath.reset();
    state.nativeAabPath.reset();
    state.nativeError.reset();
    state.nativeSdkBlocked = false;
    state.nativePrereqIssue = AndroidPrerequisiteIssue::None;
    state.nativeStartedAt.reset();
    state.buildPid.reset();
}

}  // namespace

AndroidPackaging::AndroidPackaging(AndroidPackagingServices services) : services_(std::move(services)) {
    follower_ = services_.pipeline.subscribe([this](const PipelineState& state) { follow(state); });
}

AndroidPackaging::~AndroidPackaging() {
    follower_ = Subscription();
    shutdown();
}

// Unlike cancel, this leaves the pipeline's fields as they are; the stopped token alone makes the
// request's later updates fail.
void AndroidPackaging::shutdown() {
    std::lock_guard lock(mutex_);
    stop_.request_stop();
}

// All three tests are needed: the number tells a newer request apart, the status shows a cancel
// that kept the number, and the token covers a shutdown, which does not touch the state.
bool AndroidPackaging::Request::current(const PipelineState& state) const {
    return !stop.stop_requested() && state.nativeRequest == seq && state.nativeStatus == NativeStatus::Packaging;
}

// Tests and changes the state inside one store update, so the test cannot rest on an older copy.
// False means the request has ended and nothing was written.
bool AndroidPackaging::update(const Request& request, const std::function<void(PipelineState&)>& change) const {
    return services_.pipeline.update([&](PipelineState& state) {
        if (!request.current(state)) return false;
        change(state);
        return true;
    });
}

// A request that has already ended changes nothing here, so a late failure does not overwrite a
// cancel. Only a missing SDK sets nativeSdkBlocked, the one issue that `tryAnyway` can pass.
void AndroidPackaging::fail(const Request& request, std::string message, AndroidPrerequisiteIssue issue) const {
    update(request, [&](PipelineState& state) {
        state.nativeStatus = NativeStatus::Error;
        state.nativeError = std::move(message);
        state.nativePrereqIssue = issue;
        state.nativeSdkBlocked = issue == AndroidPrerequisiteIssue::NoSdk;
        state.nativeStartedAt.reset();
        state.buildPid.reset();
    });
}

void AndroidPackaging::follow(const PipelineState& state) {
    // Request numbers only grow: a state numbered below the running request
    // is an earlier change delivered late.
    const auto active = active_.load();
    // With request 5 running, a state numbered 4 is ignored as late and 5 in Packaging is the
    // request's own; 5 in Idle, or any state numbered 6, ends it.
    if (active == 0 || state.nativeRequest < active ||
        (state.nativeRequest == active && state.nativeStatus == NativeStatus::Packaging))
        return;
    std::lock_guard lock(mutex_);
    // Compared again under the lock, because package may have installed a newer request's stop
    // source since the load, and that one must not be stopped.
    if (active_.load() == active) stop_.request_stop();
}

bool AndroidPackaging::package(AndroidArtifact artifact, std::string_view language, bool tryAnyway) {
    Request request;
    std::string folder;
    std::string idea;
    const auto now = services_.nowMs();
    const bool started = services_.pipeline.update([&](PipelineState& state) {
        // Each refusal returns before the first write, so a refused call leaves the fields of the
        // previous package intact.
        if (!state.projectDir || state.status != PipelineStatus::Done || blocksChanges(state)) return false;
        if (services_.changePreflightRunning && services_.changePreflightRunning()) return false;
        clearOutcome(state);
        state.nativeStatus = NativeStatus::Packaging;
        state.nativeArtifact = artifact;
        state.nativeStartedAt = now;
        state.buildActivityKey = ActivityKey::Start;
        // Incrementing before the read keeps 0 free for active_, where it means that no request
        // runs.
        request.seq = ++state.nativeRequest;
        folder = *state.projectDir;
        idea = state.idea;
        return true;
    });
    if (!started) return false;
    {
        std::lock_guard lock(mutex_);
        // The old source is stopped before it is replaced. A token stays tied to the source it
        // came from, so the earlier run sees this stop while the new request starts with a fresh
        // one.
        stop_.request_stop();
        stop_ = std::stop_source();
        request.stop = stop_.get_token();
        active_ = request.seq;
    }
    // A Stop between the start above and the line before found no request
    // to end; it is seen here.
    if (!request.current(services_.pipeline.get())) {
        std::lock_guard lock(mutex_);
        // run is still called: it returns at its first check at the latest, and control reaches
        // the reset of active_ below.
        stop_.request_stop();
    }
    try {
        run(request, artifact, language, tryAnyway, folder, idea);
    } catch (const std::exception& error) {
        diagnose(std::string("[lumra] packageAndroid failed: ") + error.what());
        fail(request, localizedError(ErrorValue(error), language, services_.session.get().mode, fallbackOf(kFailed)));
    }
    auto ended = request.seq;
    // Clears active_ only while it still holds this request's number. If a newer request has taken
    // over, the exchange fails and merely loads that number into `ended`.
    active_.compare_exchange_strong(ended, 0);
    // True means the request was accepted, not that it succeeded; the outcome is in the native
    // fields.
    return true;
}

void AndroidPackaging::run(const Request& request, AndroidArtifact artifact, std::string_view language,
                           bool tryAnyway, const std::string& folder, const std::string& idea) {
    const auto mode = services_.session.get().mode;
    const fs::path file = fs::path(folder) / androidArtifactFile(artifact);

    // An old package is never reported as the new one.
    std::error_code removal;
    // A missing file is not an error to exists, so `removal` is set only when the probe or the
    // delete failed. Going on then could pass the old file off as new, since the later test only
    // asks whether it exists.
    if (fs::exists(file, removal)) fs::remove(file, removal);
    if (removal) {
        diagnose("[lumra] packageAndroid: bayat çıktı silinemedi: " + file.string() + ": " + removal.message());
        fail(request, localizedError(removal.message(), language, mode, fallbackOf(kFailed)));
        return;
    }
    if (!request.current(services_.pipeline.get())) return;

    try {
        const auto found = checkAndroidPrerequisites(services_.host);
        if (stops(found.issue, tryAnyway)) {
            fail(request, prerequisiteText(found, language), found.issue);
            return;
        }
    } catch (const std::exception& error) {
        // A look-up that throws has found nothing missing, so the request goes on and the agent's
        // output decides.
        diagnose(std::string("[lumra] packageAndroid: önkoşul tespiti başarısız, yine de denenecek: ") + error.what());
    }
    if (!request.current(services_.pipeline.get())) return;

    const std::string appId = resolveAndroidAppId(folder, idea);
    const bool apk = artifact == AndroidArtifact::Apk;
    auto options = runOptionsFor(apk ? RunKind::AndroidDebug : RunKind::AndroidBundle,
                                 apk ? androidApkPrompt(language, appId) : androidAabPrompt(language, appId), folder);
    // Through this token cancel, follow and shutdown reach the running agent.
    options.stop = request.stop;
    const auto onProgress = [this, &request](const RunProgress& progress) {
        if (!progress.activity) return;
        update(request, [&](PipelineState& state) { state.buildActivityKey = progress.activity; });
    };
    // A process that starts for a request already ended would run on unseen
    // with every tool: it is ended as soon as its id is known.
    const auto onStarted = [this, &request](int pid) {
        if (update(request, [pid](PipelineState& state) { state.buildPid = pid; })) return;
        if (services_.host.processes.kill) services_.host.processes.kill(pid);
    };
    const auto result = services_.agent.runStreamed(options, onProgress, onStarted);
    if (!request.current(services_.pipeline.get())) return;

    std::error_code probe;
    // The file decides, not result.ok: a package left by a run that reported an error still
    // counts, and a reported success without a file is a failure.
    if (!fs::exists(file, probe)) {
        diagnose("[lumra] packageAndroid: çıktı üretilmedi (" + std::string(enumName(artifact)) +
                 ", ok=" + (result.ok ? "true" : "false") + "): " + result.error);
        fail(request, result.ok ? codeText(language, kIncomplete)
                                : localizedError(result.error, language, mode, fallbackOf(kIncomplete)));
        return;
    }
    if (!apk) {
        const auto signature = verifyAabSignature(services_.host, folder, androidArtifactFile(artifact));
        if (!request.current(services_.pipeline.get())) return;
        if (signature == AabSignature::Unsigned) {
            // An unsigned bundle is removed so that it does not stay in the folder looking
            // finished; a failed delete is ignored.
            fs::remove(file, probe);
            fail(request, codeText(language, kUnsigned));
            return;
        }
        // Only a signature found to be missing fails the request. An undecided check is logged and
        // the bundle still becomes Ready.
        if (signature == AabSignature::Unknown)
            diagnose("[lumra] packageAndroid: .aab imzası deterministik doğrulanamadı (ready; Claude self-verify yedeği)");
    }
    const bool ready = update(request, [&](PipelineState& state) {
        state.nativeStatus = NativeStatus::Ready;
        state.nativeStartedAt.reset();
        state.buildPid.reset();
        (apk ? state.nativeApkPath : state.nativeAabPath) = file.string();
    });
    // The folder opens only if Ready was really written, so a request cancelled at the last moment
    // opens nothing.
    if (ready && services_.openFolder) services_.openFolder((fs::path(folder) / androidArtifactFolder(artifact)).string());
}

void AndroidPackaging::cancel() {
    std::optional<int> pid;
    const bool cancelled = services_.pipeline.update([&](PipelineState& state) {
        if (state.nativeStatus != NativeStatus::Packaging) return false;
        // Read before clearOutcome resets it. If the agent has not reported its id yet there is
        // nothing to kill here, and onStarted kills the process when the id arrives.
        pid = state.buildPid;
        clearOutcome(state);
        state.nativeStatus = NativeStatus::Idle;
        state.nativeArtifact.reset();
        return true;
    });
    if (!cancelled) return;
    {
        std::lock_guard lock(mutex_);
        // The state is already Idle at this point, so whatever the ending agent still reports is
        // dropped.
        stop_.request_stop();
    }
    if (pid && services_.host.processes.kill) services_.host.processes.kill(*pid);
}

}  // namespace lumra::app
