#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/agent/agent_runner.h"
#include "app/foundation/subscription.h"
#include "app/mobile/android_artifact.h"
#include "app/mobile/android_host.h"
#include "app/pipeline/pipeline_state.h"
#include "app/session/session_store.h"

namespace lumra::app {

// What packaging works with. Everything outlives it.
struct AndroidPackagingServices {
    PipelineStore& pipeline;
    AgentRunner& agent;
    const SessionStore& session;  // whom the failure texts are worded for
    AndroidHost host;
    // Shows a folder in the file manager; a failure is the caller's to ignore.
    std::function<void(const std::string& folder)> openFolder;
    // Whether a change request is in its preflight (the pipeline's status
    // does not show it yet).
    std::function<bool()> changePreflightRunning;
    std::function<std::int64_t()> nowMs;  // wall time, milliseconds since the epoch
};

// The open, finished product as an Android package, made by the agent in the
// product folder: the test APK or the signed Play Store bundle. One request
// at a time, and none while a build, a change or a publish runs (they refuse
// in turn while one runs). Its fields are the pipeline's `native*` fields;
// the agent's process id is the shared `buildPid`.
//
// A request ends on Stop, on a newer request and when the fields are reset
// (a product opened, a change started, the pipeline reset): its agent is
// ended at once, a process id that arrives afterwards is killed as it
// arrives, and whatever the request finds later is dropped.
class AndroidPackaging {
public:
    explicit AndroidPackaging(AndroidPackagingServices services);
    ~AndroidPackaging();
    AndroidPackaging(const AndroidPackaging&) = delete;
    AndroidPackaging& operator=(const AndroidPackaging&) = delete;

    // Makes the package; blocks until the request ends. `language` ("tr" or
    // "en") chooses the prompt's and the messages' language; `tryAnyway` goes
    // on when only the Android SDK was not found. False when the request was
    // refused (nothing changed then).
    bool package(AndroidArtifact artifact, std::string_view language, bool tryAnyway);
    // Stops the running request: its agent ends and the fields go back to
    // idle. Nothing while no request runs.
    void cancel();
    // The program is ending: the running request's agent ends.
    void shutdown();

private:
    struct Request {
        std::uint64_t seq = 0;
        std::stop_token stop;
        bool current(const PipelineState& state) const;
    };
    bool update(const Request& request, const std::function<void(PipelineState&)>& change) const;
    void fail(const Request& request, std::string message, AndroidPrerequisiteIssue issue = {}) const;
    void run(const Request& request, AndroidArtifact artifact, std::string_view language, bool tryAnyway,
             const std::string& folder, const std::string& idea);
    // Ends the running request's agent once the fields no longer belong to it.
    void follow(const PipelineState& state);

    AndroidPackagingServices services_;
    std::mutex mutex_;
    std::stop_source stop_;  // the running request's
    std::atomic<std::uint64_t> active_ = 0;  // the running request's number, 0 when none
    Subscription follower_;
};

}  // namespace lumra::app
