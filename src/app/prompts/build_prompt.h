#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "app/agent/agent_runner.h"

namespace lumra::app {

// What the build knows about a product that has a backend.
struct BackendTraits {
    std::vector<std::string> entities;
    bool storage = false;
    bool payments = false;
    bool admin = false;
    std::string adminEmail;  // normalised; empty when none
};

// One build pass: the first build or a continuation after the turn limit.
struct BuildRequest {
    std::string spec;  // the approved specification, with its blocks
    std::string folder;
    std::string language;                  // "tr" or "en"
    std::optional<BackendTraits> backend;  // none: a product without a backend
    std::string archetype = "other";
    bool pwa = false;
    bool multiplayer = false;
    std::vector<std::string> referenceImages;  // absolute paths
    std::string referenceUrl;
    std::vector<std::string> brandImages;  // absolute paths
    bool continuation = false;
    std::optional<std::string> model;
    std::vector<std::string> plan;  // the steps shown to the founder
    // The caller's Stop: ends the inspection and the build run at once.
    std::stop_token stop;
};

// The build prompt: the intro (first pass or continuation), the sections the
// product calls for in their fixed order, then the specification.
// `webExtraction` is what the inspection of the reference address gave, if
// anything.
std::string buildPrompt(const BuildRequest& request, const std::optional<std::string>& webExtraction);

// Runs one build pass: inspects the reference address (when it is http(s);
// each pass looks again, and that run's cost is not the build's), assembles
// the prompt and streams the agent with full tools in the product folder.
RunResult runBuild(AgentRunner& runner, const BuildRequest& request, const ProgressHandler& onProgress,
                   const std::function<void(int pid)>& onStarted = {});

}  // namespace lumra::app
