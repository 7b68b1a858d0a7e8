// The build pipeline's actions against a scripted stand-in for the programs it
// starts (claude, node, npm): the states it walks through, what it records,
// and what a Stop or a spent budget leaves behind.

#include "flow_fixture.h"

namespace lumra::test {
namespace {

// One scripted run yields the specification, the plan and its cost of 0.25, which is the starting
// amount in the cost sums of the later tests that begin with specReady().
TEST_F(PipelineFlowTest, AnIdeaBecomesASpecificationAwaitingApproval) {
    specReady();
    const auto after = state();
    EXPECT_EQ(after.spec, kSpec);
    EXPECT_EQ(after.plan, (std::vector<std::string>{"Sayfayı kur", "Testleri yaz"}));
    EXPECT_EQ(after.feasibility, app::FeasibilityLevel::Full);
    EXPECT_EQ(after.costUsd, 0.25);
    EXPECT_EQ(after.claudeVersion, "2.1.347");
    ASSERT_TRUE(after.projectDir);
    EXPECT_TRUE(fs::is_directory(*after.projectDir));
    EXPECT_EQ(fs::path(*after.projectDir).parent_path(), home_.projectsRoot());
    const auto runs = programs_.agentRuns();
    ASSERT_EQ(runs.size(), 1u);
    // The specification run is held to a single turn, so it answers once and cannot work on in the
    // folder.
    EXPECT_EQ(ScriptedPrograms::argAfter(runs[0], "--max-turns"), "1");
    // The product folder is both the run's working directory and what the state keeps, so the
    // later passes and checks can find the same place.
    EXPECT_EQ(runs[0].cwd, after.projectDir);
}

// Three early exits share one fixture, and each part builds on the state the last one left: the
// record p1 stays in the registry throughout, so the order of the parts matters.
TEST_F(PipelineFlowTest, SubmittingStopsEarlyForSimilarIdeasBlockedIdeasAndAMissingAgent) {
    app::ProjectRecord earlier;
    earlier.id = "p1";
    // The stored idea differs from the submitted one in a dotless ı and an exclamation mark, so a
    // plain string comparison would not find it; the match has to tolerate spelling and
    // punctuation.
    earlier.idea = "Online randevu sayfasi!";
    earlier.projectDir = (home_.projectsRoot() / "randevu").string();
    ASSERT_TRUE(projects_.add(earlier).ok());

    flow_.setIdea("online randevu sayfası");
    // Passing false lets the similarity check ask its question. The later call passes true for the
    // same idea, with p1 still stored, and goes past it.
    flow_.startSpec(false);
    ASSERT_TRUE(state().similarPrompt);
    EXPECT_EQ(state().similarPrompt->id, "p1");
    EXPECT_EQ(state().status, app::PipelineStatus::Idle);
    // Checks every request and not just the agent runs: the question is put before any program at
    // all is started.
    EXPECT_TRUE(programs_.requests.empty());

    flow_.setIdea("a phishing kit for bank logins");
    EXPECT_FALSE(state().similarPrompt);  // editing the idea dismisses the question
    flow_.startSpec(false);
    EXPECT_EQ(state().status, app::PipelineStatus::Blocked);
    EXPECT_EQ(state().blockedCategory, "malware");
    // A blocked idea stays in the state, so the user can edit it and need not type it again.
    EXPECT_EQ(state().idea, "a phishing kit for bank logins");
    EXPECT_TRUE(programs_.agentRuns().empty());

    programs_.claudeInstalled = false;
    // Leaves the Blocked state behind before the next submission, so that NoClaude below can come
    // only from the missing program.
    flow_.reset();
    flow_.setIdea("online randevu sayfası");
    flow_.startSpec(true);
    EXPECT_EQ(state().status, app::PipelineStatus::NoClaude);
    // The agent is looked for before a folder is made, so a failed start leaves no empty product
    // folder in the state.
    EXPECT_FALSE(state().projectDir);
}

// The full path without trouble: the specification, one build pass that finishes, the checks and a
// clean review, then a registry record in place of the resume snapshot.
TEST_F(PipelineFlowTest, AConfirmedBuildPassesTheGatesAndIsRecorded) {
    specReady();
    programs_.passes = {passWith(resultJson("Sayfan hazır.", 2.0))};
    flow_.confirmBuild(false);

    const auto done = state();
    ASSERT_EQ(done.status, app::PipelineStatus::Done) << done.error.value_or("");
    EXPECT_EQ(done.summary, "Sayfan hazır.");
    EXPECT_DOUBLE_EQ(done.costUsd, 2.25);  // the spec run and the build pass; the review is not counted
    EXPECT_EQ(done.testStatus, app::TestStatus::Pass);
    ASSERT_TRUE(done.reviewResult);
    EXPECT_EQ(done.reviewResult->verdict, app::ReviewVerdict::Clean);
    // The plan from the default specification has two entries, so 3 lies past both of them.
    // planStep must not be used as an index into the plan without a bounds check.
    EXPECT_EQ(done.planStep, 3);
    // The id given to the build becomes the id of the product. A resumed build relies on this to
    // be recorded under the id it started with.
    EXPECT_EQ(done.currentProjectId, done.buildClientId);

    const auto records = projects_.get().projects;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, *done.buildClientId);
    EXPECT_EQ(records[0].idea, "Online randevu sayfası");
    EXPECT_DOUBLE_EQ(records[0].costUsd, 2.25);
    EXPECT_EQ(records[0].reviewVerdict, app::ReviewVerdict::Clean);
    // Once the registry holds the product the snapshot has to be gone, or the next start would
    // offer a finished build as an interrupted one.
    EXPECT_FALSE(app::ResumeSnapshot(database_).read());

    const auto runs = programs_.agentRuns();
    ASSERT_EQ(runs.size(), 3u);  // spec, build, review
    EXPECT_EQ(ScriptedPrograms::argAfter(runs[1], "--model"), "claude-opus-5");
    // The review runs on a different model from the build, so a model does not judge its own work.
    EXPECT_EQ(ScriptedPrograms::argAfter(runs[2], "--model"), "claude-fable-5");
}

// Two kinds of unfinished pass are told apart. The first only runs out of turns and is continued
// with the same model; the second repeats itself and hands the work to the stronger one.
TEST_F(PipelineFlowTest, AnUnfinishedPassContinuesAndAStuckOneEscalatesToTheStrongerModel) {
    specReady();
    AgentPass stuck;
    // Twenty-four writes of the same content to the same file make the pass count as stuck.
    // Running out of turns alone does not, as the first scripted pass shows.
    for (int i = 0; i < 24; ++i)
        stuck.lines.push_back(
            R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Write","input":{"file_path":"/p/src/a.ts","content":"same"}}]}})");
    stuck.lines.push_back(R"({"type":"result","subtype":"error_max_turns","is_error":true,"total_cost_usd":1.0})");
    // The passes are used up in order, so runs[1] is the pass that ran out of turns, runs[2] the
    // stuck one and runs[3] the one that finishes after the change of model.
    programs_.passes = {passWith(R"({"type":"result","subtype":"error_max_turns","is_error":true,"total_cost_usd":3.0})"),
                        stuck, passWith(resultJson("Bitti.", 1.5))};
    flow_.confirmBuild(false);

    const auto done = state();
    ASSERT_EQ(done.status, app::PipelineStatus::Done) << done.error.value_or("");
    const auto runs = programs_.agentRuns();
    ASSERT_EQ(runs.size(), 5u);  // spec, three passes, review
    EXPECT_EQ(ScriptedPrograms::argAfter(runs[2], "--model"), "claude-opus-5");
    EXPECT_EQ(ScriptedPrograms::argAfter(runs[3], "--model"), "claude-fable-5");
    EXPECT_EQ(ScriptedPrograms::argAfter(runs[4], "--model"), "claude-opus-5");  // the other model reviews
    // Passes that did not finish are paid for too: 0.25 + 3.0 + 1.0 + 1.5 = 5.75. The review adds
    // nothing to the sum.
    EXPECT_DOUBLE_EQ(done.costUsd, 0.25 + 3.0 + 1.0 + 1.5);
    const auto& log = done.buildLog.entries();
    // Searches the whole log because the build writes other entries around this one; its position
    // is not part of what is checked.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const app::BuildLogEntry& entry) {
        return entry.text == "[model] daha güçlü bir modelle yeniden deneniyor…";
    }));
}

// No pass ever finishes here, so the build ends on its budget. The product is still recorded,
// because its folder holds work that has been paid for.
TEST_F(PipelineFlowTest, ASpentBudgetRecordsTheProductSoItStaysReachable) {
    specReady();
    for (int i = 0; i < 8; ++i)
        programs_.passes.push_back(
            passWith(R"({"type":"result","subtype":"error_max_turns","is_error":true,"total_cost_usd":1.0})"));
    flow_.confirmBuild(false);

    const auto after = state();
    EXPECT_EQ(after.status, app::PipelineStatus::Error);
    EXPECT_EQ(after.error, "claude-budget-reached");
    // Nine runs also mean that no review took place: a build that ends on its budget does not go
    // on to the gates.
    EXPECT_EQ(programs_.agentRuns().size(), 9u);  // spec and eight passes
    const auto records = projects_.get().projects;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(after.currentProjectId, records[0].id);
    // Eight passes at 1.0 and the specification at 0.25 give 8.25, so the record carries the full
    // amount spent although the build ended in an error.
    EXPECT_DOUBLE_EQ(records[0].costUsd, 8.25);
    // The record is now the way back to the product, so no snapshot may remain beside it and offer
    // the same build a second time.
    EXPECT_FALSE(app::ResumeSnapshot(database_).read());
}

// The Stop arrives inside the pass, while confirmBuild is still on the call stack. The successful
// result that follows belongs to a run that has been given up and must not change the state.
TEST_F(PipelineFlowTest, StopDuringABuildKeepsTheIdeaAndDropsTheLateResult) {
    specReady();
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    programs_.onPass = [this] { flow_.cancelBuild(); };
    flow_.confirmBuild(false);

    const auto after = state();
    EXPECT_EQ(after.status, app::PipelineStatus::Idle);
    EXPECT_EQ(after.idea, "Online randevu sayfası");
    // Only the idea outlives a Stop. The specification is dropped, so a new build has to begin
    // with a new one.
    EXPECT_FALSE(after.spec);
    EXPECT_TRUE(projects_.get().projects.empty());
    // A Stop is the user's decision and clears the snapshot, unlike the end of the program, which
    // keeps it for the next start.
    EXPECT_FALSE(app::ResumeSnapshot(database_).read());
    EXPECT_EQ(programs_.agentRuns().size(), 2u);  // no review after the Stop
}

TEST_F(PipelineFlowTest, StopWhileTheProductIsTestedEndsTheChecksWithoutAReview) {
    specReady();
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    programs_.onNpm = [this] {
        programs_.onNpm = {};
        // Read inside the hook, this shows that the Stop really lands in the testing phase, after
        // the pass has ended and its result has been accepted.
        EXPECT_EQ(state().status, app::PipelineStatus::Testing);
        flow_.cancelBuild();
    };
    flow_.confirmBuild(false);

    EXPECT_EQ(state().status, app::PipelineStatus::Idle);
    EXPECT_EQ(state().idea, "Online randevu sayfası");
    // Even with the build run finished and paid for, a product stopped during its checks is not
    // recorded.
    EXPECT_TRUE(projects_.get().projects.empty());
    EXPECT_EQ(programs_.agentRuns().size(), 2u);  // spec and build: no review
}

// With a signed-in account the finished specification is sent out as a decision, which is then
// polled until it is answered. The approval starts the build without any call to confirmBuild
// here.
TEST_F(PipelineFlowTest, APhoneApprovalStartsTheBuild) {
    ASSERT_TRUE(session_.setLumraToken("tok-1").ok());
    // The phone answers on the second poll.
    standIn_.answer("GET", "/api/decisions/:id", {fakes::decisionAnswer("pending"), fakes::decisionAnswer("approved")});
    // The build pass has to be scripted before startSpec, since that one call runs through the
    // specification, the polling and the build.
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    flow_.setIdea("Online randevu sayfası");
    flow_.startSpec(false);  // polling runs on the spot here, and so does the build it starts

    EXPECT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
    // Picks out the decision requests of whichever method is given. Matching by prefix takes in
    // both the creation and the polls, whose paths end in an id.
    const auto posts = [&](const std::string& method) {
        std::vector<fakes::RecordedRequest> found;
        for (const auto& request : standIn_.requests())
            if (request.method == method && request.path.starts_with("/api/decisions")) found.push_back(request);
        return found;
    };
    ASSERT_EQ(posts("POST").size(), 1u);
    // One poll for the pending answer and one for the approval; polling ends as soon as there is a
    // decision.
    EXPECT_EQ(posts("GET").size(), 2u);
    EXPECT_TRUE(posts("PATCH").empty());  // approved on the phone: nothing to settle
    EXPECT_EQ(projects_.get().projects.size(), 1u);
}

// The fenced JSON block marks the product as one with a backend and names the entity notes. The
// tests below depend on both: the first leads to the set-up, the second to the demand for
// migrations.
constexpr const char* kBackendSpec = "# Notlar\n\n```json\n{\"backend\":true,\"entities\":[\"notes\"]}\n```\n";

// No token is set, so the build is refused at confirmation. The one agent run counted is the
// specification, and nothing is spent on a pass whose product could not get its backend.
TEST_F(PipelineFlowTest, ABackendProductWithoutAnAccountStopsBeforeAnyBuildRun) {
    programs_.spec = kBackendSpec;
    specReady("Not uygulaması");
    flow_.confirmBuild(false);
    EXPECT_EQ(state().status, app::PipelineStatus::Error);
    EXPECT_EQ(state().error, "Veri/giriş için Lumra hesabı gerekli.");
    EXPECT_EQ(programs_.agentRuns().size(), 1u);
}

TEST_F(PipelineFlowTest, ABackendProductGetsItsBackendAndSchema) {
    programs_.spec = kBackendSpec;
    specReady("Not uygulaması");
    // Signed in after the specification, so no phone approval is waited for.
    ASSERT_TRUE(session_.setLumraToken("tok-1").ok());
    // Copied out of the state because the hook below holds a reference to it while the state
    // changes during the build.
    const fs::path folder = *state().projectDir;
    // A scripted pass only prints lines and writes no files, so the hook does the agent's part and
    // leaves a migration in the folder before the pass ends.
    programs_.onPass = [&folder] {
        fs::create_directories(folder / "supabase" / "migrations");
        writeFile(folder / "supabase" / "migrations" / "0001_init.sql",
                  "create table notes (id serial primary key, user_id uuid references auth.users);\n"
                  "alter table notes enable row level security;");
    };
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    flow_.confirmBuild(false);

    ASSERT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
    const auto record = projects_.find(*state().currentProjectId).value();
    EXPECT_TRUE(record.hasBackend);
    // Applied migrations are remembered by file name without the folder, so a comparison with the
    // files on disk has to use the bare name too.
    EXPECT_EQ(record.appliedMigrations, std::vector<std::string>{"0001_init.sql"});
    std::ifstream env(folder / ".env.local");
    const std::string envText{std::istreambuf_iterator<char>(env), {}};
    // The address of the backend has to be the first line of the file; what follows it is left
    // open.
    EXPECT_TRUE(envText.starts_with("VITE_SUPABASE_URL=" + standIn_.baseUrl())) << envText;
    std::vector<std::string> paths;
    for (const auto& request : standIn_.requests()) paths.push_back(request.path);
    // Exact counts, so a set-up, migration or heartbeat that is sent twice fails the test just as
    // a missing one does.
    const auto sent = [&paths](const char* path) { return std::count(paths.begin(), paths.end(), path); };
    EXPECT_EQ(sent("/api/backend/provision"), 1);
    EXPECT_EQ(sent("/api/backend/migrate"), 1);
    EXPECT_EQ(sent("/api/backend/heartbeat"), 1);
    // Asks the database itself whether row level security is on for notes. This proves that the
    // migration's SQL was run and not merely noted as applied.
    const auto rows = standIn_.query(record.id, "select relrowsecurity from pg_class where relname = 'notes'");
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(rows.value(), app::Json::parse(R"([{"relrowsecurity":true}])"));
}

// One failure is reported twice over: the state gets a message meant for the user, while the raw
// code and status go into a log in the product folder.
TEST_F(PipelineFlowTest, ABackendThatCannotBeSetUpEndsTheBuildWithItsReasonKept) {
    standIn_.answer("POST", "/api/backend/provision", fakes::StandInOutcome::json(409, {{"error", "backend_limit"}}));
    programs_.spec = kBackendSpec;
    specReady("Not uygulaması");
    ASSERT_TRUE(session_.setLumraToken("tok-1").ok());
    flow_.confirmBuild(false);

    EXPECT_EQ(state().status, app::PipelineStatus::Error);
    EXPECT_NE(state().error, "backend_limit (409)");  // said in plain words
    // The backend is set up before the first build pass, so a refusal costs nothing beyond the
    // specification.
    EXPECT_EQ(programs_.agentRuns().size(), 1u);
    std::ifstream log(fs::path(*state().projectDir) / "lumra-error.log");
    const std::string logText{std::istreambuf_iterator<char>(log), {}};
    // The newline is part of the search, so the whole value has to match: a step such as
    // provision-retry would not pass.
    EXPECT_NE(logText.find("step=provision\n"), std::string::npos) << logText;
    EXPECT_NE(logText.find("message=backend_limit (409)\n"), std::string::npos) << logText;
}

// The specification names an entity, but no hook writes a migration, so the pass succeeds and the
// product still has no tables. That ends the build with an error instead of recording a product
// without its data.
TEST_F(PipelineFlowTest, ABackendProductWithoutMigrationsForItsEntitiesAsksForARetry) {
    programs_.spec = kBackendSpec;
    specReady("Not uygulaması");
    ASSERT_TRUE(session_.setLumraToken("tok-1").ok());
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    flow_.confirmBuild(false);
    EXPECT_EQ(state().status, app::PipelineStatus::Error);
    EXPECT_EQ(state().error, "Veri yapısı üretilemedi, tekrar deneyin.");
    EXPECT_TRUE(state().backendProvisioned);  // a retry skips the set-up
}

TEST_F(PipelineFlowTest, AFailedPassKeepsTheSnapshotForAResume) {
    specReady();
    // The pass gives an error result and exits with code 1. The text of the result reaches the
    // state unchanged, so the user sees the real cause.
    programs_.passes = {{{R"({"type":"result","is_error":true,"result":"credit balance is too low"})"}, 1}};
    flow_.confirmBuild(false);
    EXPECT_EQ(state().status, app::PipelineStatus::Error);
    EXPECT_EQ(state().error, "credit balance is too low");
    const auto snapshot = app::ResumeSnapshot(database_).read();
    ASSERT_TRUE(snapshot);
    // The snapshot carries the build's id, so a resume continues the same product and does not
    // create a second one.
    EXPECT_EQ(snapshot->buildClientId, state().buildClientId);
}

// The registry's record of products refuses every write, as a full disk would.
void refuseProductWrites(const fs::path& database) {
    auto connection = app::SqliteConnection::open(database);
    ASSERT_TRUE(connection.ok()) << connection.error();
    // Both events are needed: saving the products inserts the row the first time and may update it
    // later, and a trigger on one event would let the other through.
    for (const char* event : {"INSERT", "UPDATE"})
        ASSERT_TRUE(connection.value()
                        .exec(std::string("CREATE TRIGGER refuse_") + event + " BEFORE " + event +
                              " ON kv WHEN NEW.key = 'lumra.projects' BEGIN SELECT RAISE(ABORT, 'disk full'); END;")
                        .ok());
}

// Drops the triggers by the names refuseProductWrites builds from its prefix and the event, so the
// two functions have to be changed together.
void allowProductWrites(const fs::path& database) {
    auto connection = app::SqliteConnection::open(database);
    ASSERT_TRUE(connection.ok());
    ASSERT_TRUE(connection.value().exec("DROP TRIGGER refuse_INSERT; DROP TRIGGER refuse_UPDATE;").ok());
}

// The build succeeds and only the saving of its record fails. The snapshot has to be kept until
// the record is written, since clearing it first would lose the product.
TEST_F(PipelineFlowTest, AFinishedProductTheRegistryRefusesStaysResumable) {
    specReady();
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    refuseProductWrites(home_.path() / "state.db");
    flow_.confirmBuild(false);

    EXPECT_EQ(state().status, app::PipelineStatus::Error);
    EXPECT_EQ(state().error, "product-record-failed");
    const auto kept = app::ResumeSnapshot(database_).read();
    ASSERT_TRUE(kept) << "the snapshot is the way back to a paid product";
    // The finished run is part of the snapshot. This is what lets the restart go straight to the
    // checks and pay for no new pass.
    ASSERT_TRUE(kept->scaffoldResult);
    EXPECT_EQ(kept->scaffoldResult->text, "Bitti.");

    // The next start offers it again; continuing records it without building anew.
    allowProductWrites(home_.path() / "state.db");
    restartWith(*kept);
    EXPECT_EQ(state().status, app::PipelineStatus::Interrupted);
    flow_.confirmBuild(false);
    EXPECT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
    // A new registry read from the database shows that the record was written to disk; the
    // fixture's own registry could be answering from memory.
    const app::ProjectRegistry reread(database_);
    ASSERT_EQ(reread.get().projects.size(), 1u);
    EXPECT_EQ(reread.get().projects[0].id, state().buildClientId);
    EXPECT_FALSE(app::ResumeSnapshot(database_).read());
    EXPECT_EQ(programs_.agentRuns().size(), 4u);  // spec, build, review, and only a review after the restart
}

// Each case restores a different snapshot of the same approved specification. What has been done
// decides which runs are left, and the model that built decides which one reviews.
TEST_F(PipelineFlowTest, AResumedBuildSkipsWhatWasDoneAndKeepsItsModel) {
    specReady();
    const auto approved = state();
    struct Case {
        const char* name;
        bool finished;           // the build run had finished
        bool partial;            // a pass had ended before its work was done
        const char* buildModel;  // the model a stuck build was handed to, or none
        std::vector<std::string> models;  // --model of each agent run after the restart
    };
    // With no buildModel the default builder applies and the other model reviews. With the
    // stronger model stored, as after an escalation, the roles change over, so the stored choice
    // has to survive the restart.
    const std::vector<Case> cases{
        {"finished: only the checks run", true, false, nullptr, {"claude-fable-5"}},
        {"partial: a continuation pass, then the checks", false, true, nullptr, {"claude-opus-5", "claude-fable-5"}},
        {"escalated: the other model reviews", true, false, "claude-fable-5", {"claude-opus-5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins from a fresh copy of the approved state, so nothing set for one case
        // reaches the next. The copy already includes the 0.25 of the specification.
        app::PipelineState build = approved;
        build.buildClientId = "client-1";
        if (c.finished) build.scaffoldResult = app::ScaffoldResult{"Kuruldu.", 3.0};
        build.scaffoldPartial = c.partial;
        build.scaffoldCostUsd = 3.0;
        build.scaffoldPasses = 1;
        if (c.buildModel) build.buildModel = c.buildModel;
        restartWith(build);
        ASSERT_EQ(state().status, app::PipelineStatus::Interrupted);

        // Forgets the runs made before the restart, so runs[0] is the first one the resumed build
        // starts.
        programs_.requests.clear();
        // Assigned anew for each case, because the cases with a finished build start no pass and
        // leave theirs unused.
        programs_.passes = {passWith(resultJson("Tamamlandı.", 1.0))};
        flow_.confirmBuild(false);
        ASSERT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
        EXPECT_EQ(state().currentProjectId, "client-1");
        const auto runs = programs_.agentRuns();
        std::vector<std::string> models;
        for (const auto& run : runs) models.push_back(ScriptedPrograms::argAfter(run, "--model"));
        EXPECT_EQ(models, c.models);
        if (c.partial) {
            EXPECT_NE(runs[0].stdinText.value_or("").find("YARIM bir prototip"), std::string::npos)
                << "a pass that ran out of turns goes on as a continuation";
            // The earlier passes come from the snapshot and the continuation is added to them:
            // 0.25 + 3.0 + 1.0 = 4.25.
            EXPECT_DOUBLE_EQ(state().costUsd, 0.25 + 3.0 + 1.0);
        }
        flow_.reset();
    }
}

// npm goes missing at two points, before the build and during the checks. Both lead to the same
// screen, and the retry continues from the point reached.
TEST_F(PipelineFlowTest, WithoutNpmTheBuildWaitsOnTheNoNodeScreenAndNothingIsRepaired) {
    // npm missing when the build is confirmed: nothing runs.
    specReady();
    programs_.npmInstalled = false;
    flow_.confirmBuild(false);
    EXPECT_EQ(state().status, app::PipelineStatus::NoNode);
    EXPECT_EQ(state().missingNodeTool, app::NodeTool::Npm);
    EXPECT_EQ(programs_.agentRuns().size(), 1u);  // the specification only

    // npm gone by the time the product is checked: a missing tool, not a
    // product fault, so no repair run is paid for.
    programs_.npmInstalled = true;
    // npm is found when the tools are checked but fails to start when the product is tested, so
    // the build pass is over before the fault shows.
    programs_.npmStarts = false;
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    flow_.retryMissingTool();
    EXPECT_EQ(state().status, app::PipelineStatus::NoNode);
    EXPECT_EQ(state().missingNodeTool, app::NodeTool::Npm);
    EXPECT_EQ(programs_.agentRuns().size(), 2u);  // the specification and the build: no repair
    // The snapshot stays while the tool is missing, so the finished build is not lost if the
    // program is closed in the meantime.
    ASSERT_TRUE(app::ResumeSnapshot(database_).read());

    // "Installed it, continue": the checks run again, the build is not redone.
    programs_.npmStarts = true;
    flow_.retryMissingTool();
    EXPECT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
    EXPECT_EQ(programs_.agentRuns().size(), 3u);  // and the review
}

TEST_F(PipelineFlowTest, AStartOverDuringTheToolChecksWins) {
    specReady();
    programs_.npmInstalled = false;
    // The user starts over while `npm --version` runs (a phone approval may
    // have started this build).
    programs_.onRun = [this](const CommandRequest& request) {
        // The reset happens inside the tool check that confirmBuild is waiting for. When the check
        // then reports npm as missing, its caller is out of date and must not put the NoNode
        // screen over the fresh state.
        if (request.program == "npm") flow_.reset();
    };
    flow_.confirmBuild(true);
    EXPECT_EQ(state().status, app::PipelineStatus::Idle);
    EXPECT_EQ(state().idea, "");
    EXPECT_FALSE(state().missingNodeTool);
}

// The program ends in the middle of a pass. Unlike a Stop this is no decision against the build,
// so the snapshot stays although nothing is recorded.
TEST_F(PipelineFlowTest, TheProgramsEndKeepsAnUnfinishedBuildForTheNextStart) {
    specReady();
    programs_.passes = {passWith(resultJson("Bitti.", 2.0))};
    programs_.onPass = [this] { flow_.shutdown(); };
    flow_.confirmBuild(false);

    EXPECT_TRUE(projects_.get().projects.empty());
    EXPECT_EQ(programs_.agentRuns().size(), 2u);  // no checks once the program is ending
    const auto kept = app::ResumeSnapshot(database_).read();
    ASSERT_TRUE(kept);
    // Builds the state as the next start does, from the snapshot alone, and so checks that what
    // was kept is enough to offer the build again.
    EXPECT_EQ(app::initialPipelineState(app::ResumeSnapshot(database_)).status, app::PipelineStatus::Interrupted);
}

TEST_F(PipelineFlowTest, LoopTelemetryDoesNotHoldTheRetryWithTheStrongerModel) {
    specReady();
    ASSERT_TRUE(session_.setLumraToken("tok-1").ok());
    consent_ = true;
    std::vector<std::function<void()>> deferred;
    // Replaces the fixture's background runner with a queue, so work handed to it stands still
    // until the test runs it. A flow that waited for the telemetry could not reach Done.
    background_ = [&deferred](std::function<void()> work) { deferred.push_back(std::move(work)); };
    AgentPass stuck;
    for (int i = 0; i < 24; ++i)
        stuck.lines.push_back(
            R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Write","input":{"file_path":"/p/a.ts","content":"x"}}]}})");
    stuck.lines.push_back(R"({"type":"result","subtype":"error_max_turns","is_error":true,"total_cost_usd":1.0})");
    programs_.passes = {stuck, passWith(resultJson("Bitti.", 1.5))};
    flow_.confirmBuild(false);

    // The stronger model's pass and the rest of the build ran while the
    // telemetry request still waited for its turn.
    EXPECT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
    const auto telemetry = [this] {
        // The list is held in a variable so that begin and end come from the same one.
        const auto requests = standIn_.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const fakes::RecordedRequest& request) { return request.path == "/api/telemetry/loop"; });
    };
    EXPECT_EQ(telemetry(), 0);
    // Running the queue shows that the request had been prepared. Without this step the 0 above
    // could just as well mean that no telemetry was ever queued.
    for (auto& work : deferred) work();
    EXPECT_EQ(telemetry(), 1);
}

}  // namespace
}  // namespace lumra::test
