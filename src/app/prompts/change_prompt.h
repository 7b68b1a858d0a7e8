#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "app/agent/agent_runner.h"

namespace lumra::app {

// A change the founder asked for on a finished product (also a problem
// report, a production repair and the resume of an interrupted change).
struct ChangeRequest {
    std::string request;
    std::string currentSpec;  // empty when the product has none
    std::string folder;
    std::string language;   // "tr" or "en"
    std::string changelog;  // the text of "LUMRA-CHANGELOG.md", empty when none
    bool hasBackend = false;
    std::optional<std::string> model;
    bool multiplayer = false;
    std::vector<std::string> images;  // absolute paths of attached images
    bool admin = false;
    std::stop_token stop;  // the caller's Stop: ends the run at once
    // Full tools, or Contained for a request built from visitors' text.
    RunScope scope = RunScope::Full;
    std::optional<double> maxBudgetUsd;  // the most the run may spend
};

// The last six non-empty lines of a changelog, oldest first.
std::vector<std::string> recentChangelogLines(std::string_view changelog);

// The change prompt: the request (with the attached images), the sections
// the product calls for in their fixed order, then the current specification
// and the recent changes as context.
std::string changePrompt(const ChangeRequest& change);

// Streams the agent in the product folder on the change, with the change's
// tool scope and budget.
RunResult runChange(AgentRunner& runner, const ChangeRequest& change, const ProgressHandler& onProgress,
                    const std::function<void(int pid)>& onStarted = {});

}  // namespace lumra::app
