/*
 * Builds the `claude` command line for a run, starts the process and turns its output into one
 * RunResult. One-shot and streamed runs take the same path: check the folder, drop a model already
 * found unavailable, run, and repeat once without the model when the failure reads like a missing
 * model. The set of unavailable models is shared by all runs of a runner and guarded by a mutex,
 * which is not held while a process runs. A process that cannot start, or an exception during the
 * run, comes back as a failed result with an error text. The presence checks at the end use none
 * of this state.
 */
#include "app/agent/agent_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <exception>
#include <nlohmann/json.hpp>

#include "app/agent/loop_detector.h"
#include "app/foundation/diagnostics.h"
#include "app/workspace/projects_root_guard.h"
#include "app/workspace/unicode_text.h"
#include "common/clock.h"
#include "common/js_regex.h"

namespace lumra::app {

namespace {

using nlohmann::json;

constexpr std::string_view kProgram = "claude";
// The whole tool set of a contained run, and what it refuses by name even
// if a setting would bring it back.
constexpr std::string_view kContainedTools = "Read,Glob,Grep,Write,Edit";
constexpr std::string_view kContainedRefused = "Bash,BashOutput,KillShell,WebFetch,WebSearch,Task,NotebookEdit";
// Standard-error lines a streamed run keeps for its error text.
constexpr std::size_t kStderrWindow = 50;
// Standard-output lines a streamed run without a result record reports.
constexpr std::size_t kRawTailLines = 5;
// A missing model fails at once; a run that cost more than this did real work
// and is not repeated.
constexpr double kFallbackCostLimit = 0.05;

// Three alternatives, tested without regard to case. The middle one allows up to 60 characters
// without a period between "model" and the complaint, which keeps both in one sentence: "model x
// does not exist" matches. The last one may cross line breaks, so an error type and the word
// "model" can stand on different lines of a JSON text.
constexpr const char* kModelUnavailablePattern =
    R"(\bissue with the selected model\b|\bmodel\b[^.]{0,60}\b(?:may not exist|does ?n[o']t exist|not found|no access|access to it|is invalid|unsupported|not (?:available|supported|permitted|allowed))\b|\b(?:not_found_error|permission_error)\b[\s\S]{0,120}\bmodel\b)";

// The pattern is compiled once, on first use. If it fails to compile the answer is false, so a
// failed run is reported as it is and not repeated.
bool looksLikeMissingModel(std::string_view text) {
    static const auto pattern = JsRegex::compile(kModelUnavailablePattern, "i");
    return pattern.ok() && pattern.value().test(text);
}

std::int64_t millisecondsSince(Clock::TimePoint start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steadyClock().now() - start).count();
}

std::string exitedText(int code) { return "Süreç " + std::to_string(code) + " koduyla bitti."; }

std::string errorText(std::string_view text) { return firstCodePoints(text, kMaxErrorLength); }

RunResult refused(std::string error) {
    RunResult result;
    result.error = std::move(error);
    return result;
}

// A one-shot run the caller stopped: an answer that came just before the end
// is not taken.
RunResult stoppedRun(const CommandOutput& output) {
    // The exit code plays no part in whether the run failed: a stopped run that exited with 0 and
    // wrote nothing to standard error still fails, with the exit code as its error text.
    const std::string err = trimmed(output.stderrText);
    return refused(errorText(!err.empty() ? err : exitedText(output.code)));
}

// The one JSON answer of a one-shot run.
RunResult oneShotResult(const CommandOutput& output) {
    RunResult result;
    result.raw = output.stdoutText;
    const std::string out = trimmed(output.stdoutText);
    // Parsing with exceptions off gives a discarded value for malformed text, and empty output
    // becomes null. Neither is an object, so both end in the branch below.
    const json answer = out.empty() ? json() : json::parse(out, nullptr, false);
    if (!answer.is_object()) {
        const std::string err = trimmed(output.stderrText);
        // Standard error explains a missing answer best, then whatever was printed instead of
        // JSON, then the bare exit code.
        result.error = errorText(!err.empty() ? err : !out.empty() ? out : exitedText(output.code));
        return result;
    }
    const auto member = [&](const char* name) { return answer.find(name); };
    const auto text = member("result");
    // An answer without a string "result" keeps the whole output as its text, so the text is empty
    // only when "result" itself is an empty string.
    result.text = text != answer.end() && text->is_string() ? text->get<std::string>() : out;
    // Read before the failure check below, because markModelUnavailable compares the cost of a
    // failed run with kFallbackCostLimit.
    if (const auto cost = member("total_cost_usd"); cost != answer.end() && cost->is_number())
        result.costUsd = cost->get<double>();
    const auto isError = member("is_error");
    const bool flagged = isError != answer.end() && isError->is_boolean() && isError->get<bool>();
    // Either sign is enough for a failure: the answer's own flag or a non-zero exit code. Here the
    // answer's text comes before standard error, the reverse of the case without JSON, so
    // {"is_error": true, "result": ""} falls through to standard error.
    if (flagged || output.code != 0) {
        const std::string err = trimmed(output.stderrText);
        result.error = errorText(!result.text.empty() ? result.text : !err.empty() ? err : exitedText(output.code));
        return result;
    }
    if (const auto turns = member("num_turns"); turns != answer.end() && turns->is_number_integer())
        result.numTurns = turns->get<int>();
    result.ok = true;
    return result;
}

std::string joinedLines(const std::deque<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    return joined;
}

}  // namespace

std::string_view otherModel(std::string_view model) { return model == kBestModel ? kStandardModel : kBestModel; }

std::string_view allowedTools(RunScope scope) {
    switch (scope) {
    case RunScope::ReadOnly: return "Read,Glob,Grep,LS";
    case RunScope::Research: return "Read,Glob,Grep,LS,WebSearch,WebFetch";
    case RunScope::Edit: return "Read,Glob,Grep,LS,Write,Edit";
    case RunScope::Contained: return kContainedTools;
    // Full leaves the switch and takes the return below it. Its list is that of Edit plus Bash.
    case RunScope::Full: break;
    }
    return "Read,Glob,Grep,LS,Write,Edit,Bash";
}

bool isStreamedRun(RunKind kind) {
    switch (kind) {
    case RunKind::Build:
    case RunKind::Change:
    case RunKind::Repair:
    case RunKind::ReviewRepair:
    case RunKind::AndroidDebug:
    case RunKind::AndroidBundle: return true;
    // A new run kind counts as one-shot until it is listed above.
    default: return false;
    }
}

AgentRunOptions runOptionsFor(RunKind kind, std::string prompt, std::string cwd, std::optional<std::string> model) {
    AgentRunOptions options;
    options.prompt = std::move(prompt);
    options.cwd = std::move(cwd);
    // Sets the two values that every kind states for itself. The model stays none unless a case
    // assigns it, and agentArguments then passes no --model.
    const auto set = [&](RunScope scope, int maxTurns) {
        options.scope = scope;
        options.maxTurns = maxTurns;
    };
    const std::string standard(kStandardModel);
    // Each kind has its own case and there is no default label. A kind added without a case would
    // keep the defaults of AgentRunOptions: full scope and 12 turns.
    switch (kind) {
    case RunKind::Specification: set(RunScope::ReadOnly, 1); break;
    case RunKind::WebReference: set(RunScope::Research, 4); break;
    case RunKind::Build:
        set(RunScope::Full, 40);
        // A build or change names the standard model outright when none was chosen. That also
        // makes the run eligible for the fallback in markModelUnavailable, which looks at runs
        // that passed this model.
        options.model = model.value_or(standard);
        options.detectLoop = true;
        break;
    case RunKind::Change:
        set(RunScope::Full, 30);
        options.model = model.value_or(standard);
        options.detectLoop = true;
        break;
    case RunKind::Repair:
    case RunKind::ReviewRepair:
        set(RunScope::Full, 20);
        // Unlike a build, a repair passes the model on as it came, so none stays none.
        options.model = std::move(model);
        break;
    case RunKind::Review:
        set(RunScope::ReadOnly, 10);
        // Without a product model the empty name is not kBestModel, so otherModel answers
        // kBestModel. A product built with kBestModel is reviewed with kStandardModel.
        options.model = std::string(otherModel(model.value_or("")));
        break;
    case RunKind::AndroidDebug: set(RunScope::Full, 20); break;
    case RunKind::AndroidBundle: set(RunScope::Full, 25); break;
    case RunKind::StoreListing: set(RunScope::ReadOnly, 10); break;
    case RunKind::ArchitectureSummary: set(RunScope::ReadOnly, 8); break;
    case RunKind::BusinessCase: set(RunScope::ReadOnly, 10); break;
    case RunKind::Pricing: set(RunScope::ReadOnly, 10); break;
    case RunKind::MarketBrief: set(RunScope::Research, 22); break;
    case RunKind::InvestorSimulation: set(RunScope::ReadOnly, 15); break;
    case RunKind::HelpAssistant:
        set(RunScope::ReadOnly, 3);
        options.model = standard;
        break;
    case RunKind::IdeaChat: set(RunScope::ReadOnly, 2); break;
    }
    return options;
}

std::vector<std::string> agentArguments(const AgentRunOptions& options, OutputFormat format) {
    const bool streamed = format == OutputFormat::StreamJson;
    // The prompt is not among the arguments; requestFor puts it on the process's standard input.
    std::vector<std::string> args{"-p", "--output-format", streamed ? "stream-json" : "json", "--max-turns",
                                  std::to_string(options.maxTurns)};
    if (streamed) args.emplace_back("--verbose");
    if (options.model) {
        args.emplace_back("--model");
        args.push_back(*options.model);
    }
    args.emplace_back("--allowedTools");
    args.emplace_back(allowedTools(options.scope));
    // The general --allowedTools above is passed for this scope too. The lists added here must
    // agree with it, which is why both take kContainedTools.
    if (options.scope == RunScope::Contained) {
        // --restricted confines the file tools to the working folder and
        // ignores the user's and the folder's settings files.
        args.insert(args.end(), {"--tools", std::string(kContainedTools), "--disallowedTools",
                                 std::string(kContainedRefused), "--strict-mcp-config", "--restricted"});
    }
    if (options.maxBudgetUsd) {
        char amount[32];
        // The amount is rounded to two decimals and a negative budget becomes zero: 2.5 gives
        // "2.50" and -1 gives "0.00". A budget below half a cent therefore also reads "0.00".
        std::snprintf(amount, sizeof amount, "%.2f", std::max(0.0, *options.maxBudgetUsd));
        args.emplace_back("--max-budget-usd");
        args.emplace_back(amount);
    }
    return args;
}

AgentRunner::AgentRunner(HostProcesses processes, std::function<EnvironmentAdditions()> environment)
    : processes_(std::move(processes)), environment_(std::move(environment)) {}

bool AgentRunner::modelAvailable(std::string_view model) const {
    std::lock_guard lock(mutex_);
    return !unavailableModels_.contains(model);
}

// Works on its own copy, so the caller's options keep the model they asked for. modelAvailable
// takes the mutex itself, so this must not be called with the mutex held.
AgentRunOptions AgentRunner::withoutUnavailableModel(AgentRunOptions options) const {
    if (options.model && !modelAvailable(*options.model)) options.model.reset();
    return options;
}

bool AgentRunner::markModelUnavailable(const AgentRunOptions& options, const RunResult& result) {
    // `options` must be the options the run really used. A run without a model differs from
    // kStandardModel and stops here, as does any run with another model. The limit is inclusive: a
    // failed run that cost exactly 0.05 is not repeated.
    if (result.ok || options.model != kStandardModel || result.costUsd >= kFallbackCostLimit) return false;
    // The error text is what identifies a missing model; the answer's text is looked at when the
    // error is empty.
    if (!looksLikeMissingModel(!result.error.empty() ? result.error : result.text)) return false;
    std::lock_guard lock(mutex_);
    return unavailableModels_.emplace(kStandardModel).second;
}

CommandRequest AgentRunner::requestFor(const AgentRunOptions& options, OutputFormat format) const {
    CommandRequest request;
    request.program = std::string(kProgram);
    request.args = agentArguments(options, format);
    request.cwd = options.cwd;
    // The variables are asked for on each call, so a repeated run gets the values of that moment.
    // An empty function means no additions.
    if (environment_)
        for (auto& [name, value] : environment_()) request.env[name] = value;
    request.stdinText = options.prompt;
    request.stop = options.stop;
    return request;
}

RunResult AgentRunner::runOnce(const AgentRunOptions& options) {
    // The folder is checked before anything is started, so a refused run leaves no process and no
    // change to the model set.
    if (!isInsideProjectsRoot(options.cwd)) return refused(unsafeFolderMessage(options.cwd));
    // Kept in a variable because markModelUnavailable has to judge the model that was passed, not
    // the one first asked for.
    const AgentRunOptions usable = withoutUnavailableModel(options);
    RunResult result = runOnceWith(usable);
    // The model has just been recorded as unavailable, so withoutUnavailableModel now drops it and
    // the second run goes without --model. Its result is returned unexamined, which limits a call
    // to two runs, and its duration and cost cover that second run alone.
    if (markModelUnavailable(usable, result)) return runOnceWith(withoutUnavailableModel(usable));
    return result;
}

RunResult AgentRunner::runStreamed(const AgentRunOptions& options, const ProgressHandler& onProgress,
                                   const std::function<void(int pid)>& onStarted) {
    if (!isInsideProjectsRoot(options.cwd)) return refused(unsafeFolderMessage(options.cwd));
    const AgentRunOptions usable = withoutUnavailableModel(options);
    RunResult result = runStreamedWith(usable, onProgress, onStarted);
    // The repeat uses the same handlers: `onStarted` is called again with the new process's id,
    // and `onProgress` sees the lines of both runs one after the other. A handler that keeps a
    // process id must replace it.
    if (markModelUnavailable(usable, result))
        return runStreamedWith(withoutUnavailableModel(usable), onProgress, onStarted);
    return result;
}

RunResult AgentRunner::runOnceWith(const AgentRunOptions& options) {
    const auto start = steadyClock().now();
    try {
        const auto output = runCommand(processes_, requestFor(options, OutputFormat::OneJson), true);
        if (!output.ok()) return refused(output.error());
        // The stop is looked at after the process has ended, so an answer that arrived while the
        // caller was stopping is still dropped.
        RunResult result = options.stop.stop_requested() ? stoppedRun(output.value()) : oneShotResult(output.value());
        result.durationMs = millisecondsSince(start);
        return result;
    } catch (const std::exception& error) {
        return refused(error.what());
    }
}

RunResult AgentRunner::runStreamedWith(const AgentRunOptions& options, const ProgressHandler& onProgress,
                                       const std::function<void(int pid)>& onStarted) {
    const auto start = steadyClock().now();
    try {
        // Exists only for runs that ask for loop detection; without it the result record is taken
        // as it stands.
        std::optional<LoopDetector> detector;
        if (options.detectLoop) detector.emplace();
        // All standard-output lines are kept, since findResultRecord searches them after the end.
        // Standard error is held to its last kStderrWindow lines.
        std::vector<std::string> out;
        std::deque<std::string> errTail;

        // The handler refers to locals of this call, so it must not be called after
        // app::runStreamed returns.
        const auto onLine = [&](OutputStream stream, std::string_view line, bool lastInBatch) {
            if (stream == OutputStream::Stderr) {
                errTail.emplace_back(line);
                if (errTail.size() > kStderrWindow) errTail.pop_front();
                if (onProgress) onProgress({std::nullopt, line, stream, nullptr, lastInBatch});
                return;
            }
            out.emplace_back(line);
            // A line that does not parse is no failure: it stays in `out` and is reported with a
            // null event. The event lives until this call ends, so a progress handler must copy
            // what it wants to keep.
            const auto event = parseStreamLine(line);
            const StreamEvent* parsed = event.ok() ? &event.value() : nullptr;
            if (onProgress) onProgress({parsed ? activityOf(*parsed) : std::nullopt, line, stream, parsed, lastInBatch});
            if (detector && parsed) detector->feed(*parsed);
        };
        // The qualifier is needed: inside a member function the plain name would find
        // AgentRunner::runStreamed instead of the free function.
        const auto code = app::runStreamed(processes_, requestFor(options, OutputFormat::StreamJson), onLine, onStarted);
        if (!code.ok()) return refused(code.error());

        RunResult result;
        // A stopped run is treated as one without a record even if the record had already arrived,
        // which leads to the failure branch below.
        const auto record = options.stop.stop_requested() ? std::nullopt : findResultRecord(out);
        if (record) {
            // The detector's verdict comes before the record's own: when the record and the
            // detector together show a stuck loop, that result replaces the ordinary one.
            const auto stuck = detector ? stuckLoopRunOf(*record, *detector) : std::nullopt;
            result = stuck ? *stuck : runResultOf(*record);
        } else {
            const std::string err = trimmed(joinedLines(errTail));
            result.error = errorText(!err.empty() ? err : exitedText(code.value()));
            const std::size_t from = out.size() > kRawTailLines ? out.size() - kRawTailLines : 0;
            for (std::size_t i = from; i < out.size(); ++i) {
                if (!result.raw.empty()) result.raw += '\n';
                result.raw += out[i];
            }
        }
        result.durationMs = millisecondsSince(start);
        return result;
    } catch (const std::exception& error) {
        return refused(error.what());
    }
}

namespace {

// Every failure ends in the same default ToolPresence, so callers cannot tell a missing program
// from a broken or hanging one.
ToolPresence detectTool(const HostProcesses& processes, const char* program) {
    try {
        CommandRequest request;
        request.program = program;
        request.args = {"--version"};
        request.timeLimit = kToolCheckTimeLimit;
        const auto output = processes.run(request);
        if (output.ok() && output.value().timedOut)
            diagnose("[lumra] " + std::string(program) + " --version gave no answer within " +
                     std::to_string(kToolCheckTimeLimit.count() / 1000) + " s; it counts as not installed");
        if (!output.ok() || output.value().timedOut || output.value().code != 0) return {};
        static const auto version = JsRegex::compile(R"(\d+\.\d+\.\d+)");
        const std::string& text = output.value().stdoutText;
        const auto match = version.ok() ? version.value().exec(text) : std::nullopt;
        if (!match) return {};
        // `end` is one past the match, so the length is the difference: in "v22.4.1" the match
        // runs from 1 to 7 and gives the six characters "22.4.1".
        return {true, text.substr(match->begin, match->end - match->begin)};
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

ToolPresence detectClaudeCode(const HostProcesses& processes) { return detectTool(processes, "claude"); }

std::optional<NodeTool> detectNode(const HostProcesses& processes) {
    // npm is not started when node is missing. The checks run one after the other and block the
    // caller, so two slow programs can take close to twice kToolCheckTimeLimit.
    if (!detectTool(processes, "node").installed) return NodeTool::Node;
    if (!detectTool(processes, "npm").installed) return NodeTool::Npm;
    return std::nullopt;
}

}  // namespace lumra::app
