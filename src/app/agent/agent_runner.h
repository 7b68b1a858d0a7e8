#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/agent/activity.h"
#include "app/agent/run_result.h"
#include "app/agent/stream_event.h"
#include "app/cloud/agent_environment.h"
#include "app/foundation/host_processes.h"

namespace lumra::app {

// The default model ("standard" quality).
inline constexpr std::string_view kStandardModel = "claude-opus-5";
// The stronger model: "best" quality, and the escalation of a stuck build.
inline constexpr std::string_view kBestModel = "claude-fable-5";

// The other model of the pair: the code review always uses the model that
// did not build the product. No model counts as the standard one.
std::string_view otherModel(std::string_view model);

// Which tools the agent may use. `Contained` is for runs whose prompt carries
// text the product's visitors wrote: reading and editing files inside the
// working folder only, with no shell, no web access, no MCP servers and no
// other folder.
enum class RunScope { ReadOnly, Research, Edit, Contained, Full };

// The value of --allowedTools for a scope.
std::string_view allowedTools(RunScope scope);

enum class OutputFormat { OneJson, StreamJson };

struct AgentRunOptions {
    std::string prompt;
    std::string cwd;  // the product folder (the projects root for the idea chat)
    RunScope scope = RunScope::Full;
    int maxTurns = 12;
    std::optional<std::string> model;
    bool detectLoop = false;  // streamed runs only
    // The caller's Stop: ends the agent and everything it started at once;
    // the run then fails without a result. A run asked to stop before it
    // started does not start.
    std::stop_token stop;
    // The most the run may spend, passed to the CLI's budget flag.
    std::optional<double> maxBudgetUsd;
};

// Every kind of agent run the program makes, with its fixed options.
enum class RunKind {
    Specification,
    WebReference,
    Build,  // the first build and each continuation pass
    Change,  // also a problem report, a production repair and a resume
    Repair,  // after a failed build or failed tests
    ReviewRepair,
    Review,
    AndroidDebug,
    AndroidBundle,
    StoreListing,
    ArchitectureSummary,
    BusinessCase,
    Pricing,
    MarketBrief,
    InvestorSimulation,
    HelpAssistant,
    IdeaChat,
};

// The options of a run kind. `model` is the model the run kind calls for
// where it depends on the product: the chosen or escalated model of a build
// or change (none means the standard model), the product's model for a
// repair, the product's model for a review (the review then takes the other
// one). Kinds with a fixed model, or none, ignore it.
AgentRunOptions runOptionsFor(RunKind kind, std::string prompt, std::string cwd,
                              std::optional<std::string> model = std::nullopt);

// True for run kinds that stream (builds, changes, repairs, packaging).
bool isStreamedRun(RunKind kind);

// The arguments of `claude` for a run: print mode, the output format, the
// turn limit, --verbose for stream-json, the model unless none, the tools
// (a contained run also names the only tools it has and refuses the rest),
// the budget when one is set.
std::vector<std::string> agentArguments(const AgentRunOptions& options, OutputFormat format);

// What a streamed run reports for every output line.
struct RunProgress {
    std::optional<ActivityKey> activity;  // standard output records only
    std::string_view line;
    OutputStream stream = OutputStream::Stdout;
    const StreamEvent* event = nullptr;  // standard output lines that parsed
    // The last line of one read of the output: lines that came together end
    // here, so a handler may gather them and act once.
    bool lastInBatch = true;
};
using ProgressHandler = std::function<void(const RunProgress&)>;

// Starts `claude` in print mode in a product folder with the prompt on its
// standard input, and reads back one JSON result or a stream of records.
// Thread-safe; one runner serves every run of the program, so the models
// found unavailable are remembered for all of them until the program ends.
class AgentRunner {
public:
    // `environment` answers the variables added to every run (the session's
    // agent environment) at the moment a run starts.
    AgentRunner(HostProcesses processes, std::function<EnvironmentAdditions()> environment);

    // A run to the end with one JSON answer.
    RunResult runOnce(const AgentRunOptions& options);

    // A run whose records arrive as they are written. `onProgress` sees every
    // line, one at a time; `onStarted` receives the process id. The options'
    // stop token ends the run and everything it started.
    RunResult runStreamed(const AgentRunOptions& options, const ProgressHandler& onProgress,
                          const std::function<void(int pid)>& onStarted = {});

    // Whether runs now pass --model for this model (false once it was found
    // unavailable).
    bool modelAvailable(std::string_view model) const;

private:
    RunResult runOnceWith(const AgentRunOptions& options);
    RunResult runStreamedWith(const AgentRunOptions& options, const ProgressHandler& onProgress,
                              const std::function<void(int pid)>& onStarted);
    AgentRunOptions withoutUnavailableModel(AgentRunOptions options) const;
    // After a failed run with the standard model that looked like a missing
    // model: records the model as unavailable and answers true (run again).
    bool markModelUnavailable(const AgentRunOptions& options, const RunResult& result);
    CommandRequest requestFor(const AgentRunOptions& options, OutputFormat format) const;

    HostProcesses processes_;
    std::function<EnvironmentAdditions()> environment_;
    mutable std::mutex mutex_;
    std::set<std::string, std::less<>> unavailableModels_;
};

// The presence checks run `<program> --version`: installed when it exits 0
// with a version (digits.digits.digits) on standard output. A program that
// cannot start, or that gives no answer within kToolCheckTimeLimit (a hung
// wrapper script), is not installed; the latter is written as a diagnostic
// line.
inline constexpr std::chrono::milliseconds kToolCheckTimeLimit{5000};

struct ToolPresence {
    bool installed = false;
    std::string version;  // the first digits.digits.digits on standard output
};
ToolPresence detectClaudeCode(const HostProcesses& processes);

// The two programs of Node.js that building and testing a product needs.
enum class NodeTool { Node, Npm };

// Node.js as the checks need it: `node` and `npm` both answer. None when
// both are there, else the first one that is missing.
std::optional<NodeTool> detectNode(const HostProcesses& processes);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::NodeTool> {
    static constexpr std::array<std::pair<app::NodeTool, std::string_view>, 2> table{{
        {app::NodeTool::Node, "node"}, {app::NodeTool::Npm, "npm"}}};
};

}  // namespace lumra
