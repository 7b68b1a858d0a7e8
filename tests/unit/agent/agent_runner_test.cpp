// The agent runner against a scripted stand-in of the host's process
// commands: command lines, the reading of one-shot and streamed output, the
// folder guard, the model fall-back and the presence checks.

#include "app/agent/agent_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "stream_fixture.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

using app::AgentRunOptions;
using app::AgentRunner;
using app::CommandOutput;
using app::CommandRequest;
using app::RunKind;
using app::RunScope;

// What one scripted run of `claude` prints.
struct ScriptedRun {
    int code = 0;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Every line ends with a newline, the last one included, and no lines give an empty text. Expected
// raw output is built with the same function.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Answers each started program with the next scripted run and records what
// was asked.
class ScriptedProcesses {
public:
    std::deque<ScriptedRun> runs;
    std::vector<CommandRequest> requests;
    std::vector<int> killed;
    bool startFails = false;
    bool timesOut = false;  // a run to the end passes its time limit

    // The three functions hold a pointer to this object, so it must outlive every runner made from
    // them. Requests are recorded before any failure is played, so a failed start still counts as
    // asked.
    app::HostProcesses processes() {
        app::HostProcesses processes;
        processes.run = [this](const CommandRequest& request) -> Result<CommandOutput> {
            requests.push_back(request);
            if (startFails) return fail("cannot start " + request.program);
            // A timed-out command returns no output and leaves the queue of scripted runs
            // untouched.
            if (timesOut) return CommandOutput{-1, "", "", true};
            const ScriptedRun run = next();
            return CommandOutput{run.code, joined(run.out), joined(run.err), false};
        };
        // Everything is delivered within the call: standard error line by line, then standard
        // output, then the exit, and only afterwards the process id. The runner therefore has to
        // cope with a run that is over before its id is known.
        processes.start = [this](const CommandRequest& request, app::OutputHandlers handlers) -> Result<int> {
            requests.push_back(request);
            if (startFails) return fail("cannot start " + request.program);
            const ScriptedRun run = next();
            for (const auto& line : run.err) {
                const std::string_view view = line;
                handlers.lines(app::OutputStream::Stderr, {&view, 1});
            }
            // The views point into the local run and are valid only during the handler call. All
            // output arrives in one batch, so the runner must walk through several lines per call.
            std::vector<std::string_view> views(run.out.begin(), run.out.end());
            handlers.lines(app::OutputStream::Stdout, views);
            handlers.exit(run.code);
            return 4242;
        };
        processes.kill = [this](int pid) { killed.push_back(pid); };
        return processes;
    }

private:
    ScriptedRun next() {
        // An unplanned start gets a failing run instead of reading from an empty queue, so a
        // surplus retry shows up as an error in the test.
        if (runs.empty()) return {1, {}, {"no scripted run left"}};
        ScriptedRun run = runs.front();
        runs.pop_front();
        return run;
    }
};

// Takes the remaining members as ready JSON text without the outer braces.
std::string resultLine(const std::string& members) { return R"({"type":"result",)" + members + "}"; }

// Path and content are inserted unescaped and must need no JSON escaping.
std::string writeOf(const std::string& path, const std::string& content) {
    return assistant(tool("Write", R"({"file_path":")" + path + R"(","content":")" + content + R"("})"));
}

class AgentRunnerTest : public ::testing::Test {
protected:
    // The folder lies below the test home's projects root, because the runner refuses any other
    // place before it starts a program.
    AgentRunOptions options(std::optional<std::string> model = std::nullopt, bool detectLoop = false) {
        AgentRunOptions run{"build it", (home_.projectsRoot() / "cafe").string(), RunScope::Full, 40,
                            std::move(model), detectLoop, {}};
        return run;
    }

    // Each call gives a runner without memory of refused models, while all of them share the same
    // script and request list.
    AgentRunner runner() {
        return AgentRunner(scripted_.processes(), [] { return app::EnvironmentAdditions{{"ANTHROPIC_API_KEY", "k"}}; });
    }

    TempHome home_;
    ScriptedProcesses scripted_;
};

// Two arguments depend on the run: "--verbose" appears with the streamed format only, and
// "--model" is left out when no model is set. The prompt "p" is in neither list, because it
// travels by standard input.
TEST(AgentCommandLine, ArgumentsFollowTheFixedOrder) {
    AgentRunOptions run{"p", "/x/LumraProjects/a", RunScope::ReadOnly, 1, std::nullopt, false, {}};
    EXPECT_EQ(app::agentArguments(run, app::OutputFormat::OneJson),
              (std::vector<std::string>{"-p", "--output-format", "json", "--max-turns", "1", "--allowedTools",
                                        "Read,Glob,Grep,LS"}));
    run.model = "claude-opus-5";
    run.scope = RunScope::Full;
    run.maxTurns = 40;
    EXPECT_EQ(app::agentArguments(run, app::OutputFormat::StreamJson),
              (std::vector<std::string>{"-p", "--output-format", "stream-json", "--max-turns", "40", "--verbose",
                                        "--model", "claude-opus-5", "--allowedTools",
                                        "Read,Glob,Grep,LS,Write,Edit,Bash"}));
}

// A run on visitors' text may read and edit the folder it starts in and
// nothing else: no tool that runs commands or reaches the web is granted, and
// its spending is bounded by the CLI.
TEST(AgentCommandLine, ContainedRunGrantsNoShellOrWebAndCarriesItsBudget) {
    AgentRunOptions run{"p", "/x/LumraProjects/a", RunScope::Contained, 30, std::nullopt, false, {}};
    run.maxBudgetUsd = 2.456;
    const auto args = app::agentArguments(run, app::OutputFormat::StreamJson);
    // Returns the argument after a flag, or a marker text when the flag is absent or comes last,
    // so a missing flag fails a comparison instead of reading past the end.
    const auto after = [&](std::string_view flag) {
        const auto at = std::find(args.begin(), args.end(), flag);
        return at == args.end() || at + 1 == args.end() ? std::string("<missing>") : *(at + 1);
    };
    for (const char* flag : {"--allowedTools", "--tools"}) {
        const std::string granted = after(flag);
        EXPECT_EQ(granted, "Read,Glob,Grep,Write,Edit") << flag;
        // These are searched as parts of words: "Web" covers both WebFetch and WebSearch, and
        // "mcp" covers any tool name that contains it.
        for (const char* tool : {"Bash", "Web", "Task", "Notebook", "mcp"})
            EXPECT_EQ(granted.find(tool), std::string::npos) << flag << " grants " << tool;
    }
    const std::string refused = after("--disallowedTools");
    for (const char* tool : {"Bash", "WebFetch", "WebSearch", "Task"})
        EXPECT_NE(refused.find(tool), std::string::npos) << tool;
    EXPECT_NE(std::find(args.begin(), args.end(), "--restricted"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "--strict-mcp-config"), args.end());
    EXPECT_EQ(std::find(args.begin(), args.end(), "--add-dir"), args.end());
    // The budget is rounded to two decimals, so 2.456 becomes 2.46.
    EXPECT_EQ(after("--max-budget-usd"), "2.46");
    // A negative budget is raised to zero rather than dropped, since leaving the flag out would
    // lift the limit. It is the last argument, which is why back() finds it.
    run.maxBudgetUsd = -1;
    EXPECT_EQ(app::agentArguments(run, app::OutputFormat::OneJson).back(), "0.00");
}

// Pins what each kind makes of the model it is given. Build keeps a given model and otherwise
// takes a default, Repair passes on what it gets, even nothing, and AndroidBundle discards it.
// Review switches: given claude-fable-5 it uses claude-opus-5, and given none it uses
// claude-fable-5.
TEST(AgentCommandLine, RunKindsCarryTheirScopeTurnsAndModel) {
    struct Case {
        RunKind kind;
        std::optional<std::string> given;
        RunScope scope;
        int turns;
        std::optional<std::string> model;
        bool loop;
    };
    const std::vector<Case> cases{
        {RunKind::Specification, std::nullopt, RunScope::ReadOnly, 1, std::nullopt, false},
        {RunKind::WebReference, std::nullopt, RunScope::Research, 4, std::nullopt, false},
        {RunKind::Build, std::nullopt, RunScope::Full, 40, "claude-opus-5", true},
        {RunKind::Build, "claude-fable-5", RunScope::Full, 40, "claude-fable-5", true},
        {RunKind::Change, std::nullopt, RunScope::Full, 30, "claude-opus-5", true},
        {RunKind::Repair, "claude-fable-5", RunScope::Full, 20, "claude-fable-5", false},
        {RunKind::Repair, std::nullopt, RunScope::Full, 20, std::nullopt, false},
        {RunKind::Review, "claude-fable-5", RunScope::ReadOnly, 10, "claude-opus-5", false},
        {RunKind::Review, std::nullopt, RunScope::ReadOnly, 10, "claude-fable-5", false},
        {RunKind::AndroidBundle, "claude-fable-5", RunScope::Full, 25, std::nullopt, false},
        {RunKind::MarketBrief, std::nullopt, RunScope::Research, 22, std::nullopt, false},
        {RunKind::HelpAssistant, std::nullopt, RunScope::ReadOnly, 3, "claude-opus-5", false},
        {RunKind::IdeaChat, std::nullopt, RunScope::ReadOnly, 2, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto run = app::runOptionsFor(c.kind, "p", "/d", c.given);
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_EQ(run.scope, c.scope);
        EXPECT_EQ(run.maxTurns, c.turns);
        EXPECT_EQ(run.model, c.model);
        EXPECT_EQ(run.detectLoop, c.loop);
    }
    // No kind in the table uses the Edit scope, so its tools are checked directly. It differs from
    // the Full scope by lacking Bash.
    EXPECT_EQ(app::allowedTools(RunScope::Research), "Read,Glob,Grep,LS,WebSearch,WebFetch");
    EXPECT_EQ(app::allowedTools(RunScope::Edit), "Read,Glob,Grep,LS,Write,Edit");
}

// The prompt is sent as standard input, which keeps long texts out of the command line, and the
// session's variables are passed with the request instead of being set in this process.
TEST_F(AgentRunnerTest, APromptGoesToStandardInputWithTheSessionEnvironment) {
    scripted_.runs.push_back({0, {R"({"type":"result","result":"ok","total_cost_usd":0.5,"num_turns":1})"}, {}});
    const auto result = runner().runOnce(options());
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(scripted_.requests.size(), 1u);
    const auto& request = scripted_.requests[0];
    EXPECT_EQ(request.program, "claude");
    EXPECT_EQ(request.stdinText, "build it");
    EXPECT_EQ(request.cwd, options().cwd);
    EXPECT_EQ(request.env.at("ANTHROPIC_API_KEY"), "k");
    EXPECT_EQ(result.text, "ok");
    EXPECT_EQ(result.costUsd, 0.5);
    EXPECT_EQ(result.numTurns, 1);
}

TEST_F(AgentRunnerTest, OneShotAnswersAreReadAsTheirRecordSays) {
    struct Case {
        const char* name;
        ScriptedRun run;
        bool ok;
        std::string text;
        std::string error;
        double cost;
    };
    // A run succeeds only with a readable record, no error flag and exit code 0; "not json" fails
    // despite its exit code 0. For the error text, a record's result comes first, then standard
    // error, then standard output, and last a sentence with the exit code, as with code 3. In the
    // final case the record has no result text, so the record itself becomes the answer, without
    // the newline that the raw output keeps.
    const std::vector<Case> cases{
        {"plain text output is no result", {0, {"not json"}, {}}, false, "", "not json", 0},
        {"stderr wins over stdout", {2, {"oops"}, {"bad key"}}, false, "", "bad key", 0},
        {"nothing at all", {3, {}, {}}, false, "", "Süreç 3 koduyla bitti.", 0},
        {"is_error with the API text",
         {1, {R"({"type":"result","subtype":"success","is_error":true,"result":"API Error: 401","total_cost_usd":0.1})"}, {}},
         false, "API Error: 401", "API Error: 401", 0.1},
        {"a non-zero exit fails an answer that looks fine",
         {1, {R"({"type":"result","result":"half"})"}, {}}, false, "half", "half", 0},
        {"an answer without a result text is the whole output",
         {0, {R"({"type":"result","num_turns":2})"}, {}}, true, R"({"type":"result","num_turns":2})", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_.runs.push_back(c.run);
        const auto result = runner().runOnce(options());
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.costUsd, c.cost);
        EXPECT_EQ(result.raw, joined(c.run.out));
        // No failing case reports a turn count, so the field has to stay empty instead of turning
        // into zero.
        if (!c.ok) {
            EXPECT_FALSE(result.numTurns);
        }
    }
}

// The result record is followed by more output, so the runner must pick it by its type and not by
// being the last line. The marker and the noise are no JSON and must not end the reading.
TEST_F(AgentRunnerTest, StreamedRunsFindTheirResultAndReportEveryLine) {
    scripted_.runs.push_back(
        {0,
         {R"({"type":"system","subtype":"init","session_id":"s"})", writeOf("/p/src/App.tsx", "x"),
          "[LUMRA-STEP 2] scaffolding",
          resultLine(R"("subtype":"success","is_error":false,"result":"done","total_cost_usd":1.25,"num_turns":7)"),
          "trailing noise"},
         {"warning: slow"}});
    std::vector<std::pair<std::string, bool>> seen;
    std::vector<std::string> activities;
    int pid = 0;
    const auto result = runner().runStreamed(
        options(),
        [&](const app::RunProgress& progress) {
            // The line is a view into the runner's input, so it is copied to be compared after the
            // run. The event pointer is null for a line that is no record.
            seen.emplace_back(std::string(progress.line), progress.event != nullptr);
            if (progress.activity) activities.emplace_back(enumName(*progress.activity));
        },
        [&](int started) { pid = started; });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.text, "done");
    EXPECT_EQ(result.costUsd, 1.25);
    EXPECT_EQ(result.numTurns, 7);
    // Raw output is left empty once a result was found; the failure cases in the next test show
    // when it is filled.
    EXPECT_TRUE(result.raw.empty());
    EXPECT_EQ(pid, 4242);
    // Five lines of standard output and one of standard error. The latter comes first because the
    // scripted start sends it first.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], std::make_pair(std::string("warning: slow"), false));
    EXPECT_EQ(activities, (std::vector<std::string>{"start", "write"}));
    EXPECT_EQ(scripted_.requests[0].args[2], "stream-json");
}

TEST_F(AgentRunnerTest, StreamedFailuresSayWhatHappened) {
    std::vector<std::string> manyLines;
    for (int i = 0; i < 8; ++i) manyLines.push_back("line " + std::to_string(i));
    struct Case {
        const char* name;
        ScriptedRun run;
        std::string error;
        std::string raw;
        std::string text;
    };
    const std::vector<Case> cases{
        {"a subtype other than success", {0, {resultLine(R"("subtype":"error_during_execution","is_error":false)")}, {}},
         "claude-run-error", "", ""},
        {"an error with its text", {1, {resultLine(R"("is_error":true,"result":"credit exhausted")")}, {}},
         "credit exhausted", "", "credit exhausted"},
        {"out of turns", {1, {resultLine(R"("subtype":"error_max_turns","is_error":true)")}, {}}, "claude-max-turns", "",
         ""},
        {"no result: the stderr tail", {143, manyLines, {"first", "Invalid API key"}}, "first\nInvalid API key",
         "line 3\nline 4\nline 5\nline 6\nline 7", ""},
        {"no result and no stderr: the exit code", {143, {}, {}}, "Süreç 143 koduyla bitti.", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_.runs.push_back(c.run);
        const auto result = runner().runStreamed(options(), {});
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.raw, c.raw);
        EXPECT_EQ(result.text, c.text);
    }
}

// Of the lines e0 to e59 the first ten are dropped, so the text runs from e10 to e59. The last
// check also shows that no newline follows the final line.
TEST_F(AgentRunnerTest, OnlyTheLastFiftyStderrLinesAreKept) {
    ScriptedRun run{1, {}, {}};
    for (int i = 0; i < 60; ++i) run.err.push_back("e" + std::to_string(i));
    scripted_.runs.push_back(run);
    const auto result = runner().runStreamed(options(), {});
    EXPECT_TRUE(result.error.starts_with("e10\ne11\n")) << result.error.substr(0, 40);
    EXPECT_TRUE(result.error.ends_with("\ne59"));
}

TEST_F(AgentRunnerTest, RepeatedWritesThatRunOutOfTurnsAreAStuckLoop) {
    // The first six writes are identical and the others each go to a file of their own, so the
    // number of repeats stays at six however long the run is. The closing record says that the
    // turns ran out.
    const auto runWith = [&](int writes, bool detect) {
        ScriptedRun run{1, {}, {}};
        for (int i = 0; i < writes; ++i)
            run.out.push_back(i < 6 ? writeOf("/p/src/a.ts", "same") : writeOf("/p/src/b" + std::to_string(i) + ".ts", "x"));
        run.out.push_back(resultLine(R"("subtype":"error_max_turns","is_error":true,"total_cost_usd":3.5)"));
        scripted_.runs.push_back(run);
        return runner().runStreamed(options(std::nullopt, detect), {});
    };
    const auto stuck = runWith(30, true);
    EXPECT_EQ(stuck.error, "claude-stuck-loop");
    // The cost from the result record must survive when the error is replaced by the loop finding.
    EXPECT_EQ(stuck.costUsd, 3.5);
    ASSERT_TRUE(stuck.loopDetail);
    EXPECT_EQ(stuck.loopDetail->repeatCount, 6);
    EXPECT_EQ(stuck.loopDetail->reason, "loop");

    // Twenty writes contain the same six repeats but are not reported as stuck, so repeats alone
    // do not decide; the run must also be long enough. The second line has the length but
    // detection switched off.
    EXPECT_EQ(runWith(20, true).error, "claude-max-turns");
    EXPECT_EQ(runWith(30, false).error, "claude-max-turns");
}

// A folder named like the projects root in another place does not pass, and neither does an empty
// path, which would otherwise mean the current directory.
TEST_F(AgentRunnerTest, AFolderOutsideTheProjectsRootIsRefusedBeforeAnythingRuns) {
    for (const std::string folder : {"/etc/LumraProjects/x", "/home/a/Desktop", ""}) {
        auto run = options();
        run.cwd = folder;
        const auto once = runner().runOnce(run);
        const auto streamed = runner().runStreamed(run, {});
        EXPECT_FALSE(once.ok);
        EXPECT_EQ(once.error, "Güvenlik: '" + folder + "' dizininde çalışılamaz.");
        // Both ways of running share the same guard and give the same message.
        EXPECT_EQ(streamed.error, once.error);
        EXPECT_EQ(once.durationMs, 0);
    }
    // The request list spans all runners made in the loop, so it being empty shows that the guard
    // acts before the host is asked for anything.
    EXPECT_TRUE(scripted_.requests.empty());
}

TEST_F(AgentRunnerTest, AProgramThatCannotStartIsAFailureWithTheHostsReason) {
    scripted_.startFails = true;
    // The two calls go through different host functions, run and start, and both must hand on the
    // host's reason unchanged.
    EXPECT_EQ(runner().runOnce(options()).error, "cannot start claude");
    EXPECT_EQ(runner().runStreamed(options(), {}).error, "cannot start claude");
}

TEST_F(AgentRunnerTest, AMissingStandardModelIsDroppedForTheRestOfTheProgram) {
    // The refusal names the model and cost nothing, which together make a second try acceptable.
    const std::string missing = resultLine(
        R"("is_error":true,"result":"There's an issue with the selected model (claude-opus-5). It may not exist.","total_cost_usd":0)");
    const std::string fine = resultLine(R"("result":"built","total_cost_usd":0.2)");
    // The three runs are, in order, the refused one, its repeat without the model, and the later
    // separate call.
    scripted_.runs = {{1, {missing}, {}}, {0, {fine}, {}}, {0, {fine}, {}}};
    // One runner is kept for the whole test, since the refused model is remembered inside it.
    AgentRunner shared = runner();

    const auto first = shared.runStreamed(options("claude-opus-5"), {});
    EXPECT_TRUE(first.ok) << first.error;
    ASSERT_EQ(scripted_.requests.size(), 2u);
    const auto hasModel = [](const CommandRequest& r) {
        return std::find(r.args.begin(), r.args.end(), "--model") != r.args.end();
    };
    EXPECT_TRUE(hasModel(scripted_.requests[0]));
    // The repeat carries no model flag at all, which leaves the choice to the CLI.
    EXPECT_FALSE(hasModel(scripted_.requests[1]));
    EXPECT_FALSE(shared.modelAvailable("claude-opus-5"));

    EXPECT_TRUE(shared.runOnce(options("claude-opus-5")).ok);
    // The model was asked for again here, yet the runner leaves it out at once, so no second
    // refusal is paid for with another start.
    EXPECT_FALSE(hasModel(scripted_.requests[2]));
}

TEST_F(AgentRunnerTest, OtherFailuresAreNotRetriedWithoutTheModel) {
    struct Case {
        const char* name;
        std::optional<std::string> model;
        std::string record;
    };
    // Each case breaks one condition for a repeat: money was already spent, the model is not the
    // one that may be dropped, the error is about credit, or the word "model" stands near "not
    // found" without the expected wording.
    const std::vector<Case> cases{
        {"a costly run", "claude-opus-5", R"("is_error":true,"result":"model not found","total_cost_usd":0.05)"},
        {"the best model", "claude-fable-5", R"("is_error":true,"result":"model not found")"},
        {"an unrelated error", "claude-opus-5", R"("is_error":true,"result":"credit balance is too low")"},
        {"a model word without the failure", "claude-opus-5", R"("is_error":true,"result":"the model. was not found")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_.requests.clear();
        // A new runner for each case keeps one case from marking the model as missing for the
        // next.
        scripted_.runs = {{1, {resultLine(c.record)}, {}}};
        AgentRunner fresh = runner();
        EXPECT_FALSE(fresh.runOnce(options(c.model)).ok);
        EXPECT_EQ(scripted_.requests.size(), 1u);
    }
    // The counterpart: an API answer with not_found_error and the model's name is accepted as a
    // refusal too. It gives no cost, which counts as nothing spent, so the second run follows.
    scripted_.requests.clear();
    scripted_.runs = {{1, {resultLine(R"("is_error":true,"result":"API Error: 404 not_found_error: model: claude-opus-5")")}, {}},
                      {0, {resultLine(R"("result":"ok")")}, {}}};
    EXPECT_TRUE(runner().runOnce(options("claude-opus-5")).ok);
    EXPECT_EQ(scripted_.requests.size(), 2u);
}

TEST_F(AgentRunnerTest, PresenceChecksReadTheFirstVersionOnStandardOutput) {
    struct Case {
        ScriptedRun run;
        bool installed;
        std::string version;
    };
    // A version needs three numeric parts; a leading "v" and trailing words are ignored. "version
    // 2.1" has only two parts and counts as not installed, and so does a complete version printed
    // by a program that exits with 1.
    const std::vector<Case> cases{
        {{0, {"2.1.3 (Claude Code)"}, {}}, true, "2.1.3"},
        {{0, {"v20.11.0"}, {}}, true, "20.11.0"},
        {{0, {"version 2.1"}, {}}, false, ""},
        {{1, {"2.1.3"}, {}}, false, ""},
    };
    for (const auto& c : cases) {
        scripted_.runs.push_back(c.run);
        const auto found = app::detectClaudeCode(scripted_.processes());
        EXPECT_EQ(found.installed, c.installed) << c.run.out[0];
        EXPECT_EQ(found.version, c.version);
    }
    EXPECT_EQ(scripted_.requests.back().program, "claude");
    EXPECT_EQ(scripted_.requests.back().args, std::vector<std::string>{"--version"});
    EXPECT_EQ(scripted_.requests.back().timeLimit, app::kToolCheckTimeLimit) << "a hung program must not hold the check";
    // A timeout and a failed start are both reported as not installed rather than as an error, so
    // callers have one case to handle.
    scripted_.timesOut = true;
    EXPECT_FALSE(app::detectClaudeCode(scripted_.processes()).installed);
    scripted_.timesOut = false;
    scripted_.startFails = true;
    EXPECT_FALSE(app::detectClaudeCode(scripted_.processes()).installed);
}

// The answer names the first tool found missing, and an empty one means that both are there. Node
// alone is not enough, because npm comes as a separate program that can be absent.
TEST_F(AgentRunnerTest, NodeCountsAsPresentOnlyWithNpm) {
    const ScriptedRun node{0, {"v20.11.0"}, {}};
    const ScriptedRun npm{0, {"11.19.1"}, {}};
    const ScriptedRun missing{127, {}, {"not found"}};
    struct Case {
        std::deque<ScriptedRun> runs;
        std::optional<app::NodeTool> missing;
    };
    const std::vector<Case> cases{
        {{node, npm}, std::nullopt},
        {{node, missing}, app::NodeTool::Npm},
        {{missing}, app::NodeTool::Node},
    };
    for (const auto& c : cases) {
        scripted_.runs = c.runs;
        scripted_.requests.clear();
        EXPECT_EQ(app::detectNode(scripted_.processes()), c.missing);
        // A leftover run would mean that npm was not asked for although Node had answered.
        EXPECT_TRUE(scripted_.runs.empty()) << "node first, then npm, and nothing after a missing one";
    }
}

}  // namespace
}  // namespace lumra::test
