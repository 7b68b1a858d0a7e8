// Change requests on a finished product against the scripted programs and
// the cloud stand-in, whose backends are databases of a real PostgreSQL: what
// reaches the backend, what the record keeps, and how a change that cannot
// run or fails leaves the product.

#include <future>
#include <mutex>

#include "app/backend/env_local.h"
#include "app/backend/provisioning.h"
#include "app/backend/schema_requests.h"
#include "app/pipeline/error_choices.h"
#include "app/product/errors/error_kind.h"
#include "flow_fixture.h"

namespace lumra::test {
namespace {

// It refers to auth.users and auth.uid(), so it can run only where these exist, which is why
// finishedProduct provisions the backend first. The create table statements here and in kTagsSql
// have no "if not exists": sending one again to the same database would fail.
constexpr const char* kInitSql =
    "create table notes (id uuid primary key default gen_random_uuid(), user_id uuid references auth.users,"
    " body text);\nalter table notes enable row level security;\n"
    "create policy notes_own on notes using (user_id = auth.uid());";
constexpr const char* kTagsSql = "create table tags (id serial primary key, name text);\n"
                                 "alter table tags enable row level security;";
// The syntax is valid, so the failure comes from PostgreSQL when it looks for the table.
constexpr const char* kBrokenSql = "alter table missing_table add column x int;";

class ChangeRequestTest : public PipelineFlowTest {
protected:
    void SetUp() override { ASSERT_TRUE(session_.setLumraToken("tok-1").ok()); }

    fs::path migrations() const { return folder_ / "supabase" / "migrations"; }

    app::BackendContext backend() const { return {cloud_, http_, clock_, std::string("tok-1")}; }

    // A product as a first build leaves it, open on the product screen; with
    // a backend, provisioned at the stand-in with its first migration.
    void finishedProduct(bool withBackend) {
        folder_ = home_.projectsRoot() / "notlar";
        fs::create_directories(folder_);
        writeFile(folder_ / "package.json", R"({"scripts":{"build":"node build.js","test":"node test.js"}})");
        app::ProjectRecord record;
        record.id = "prod-1";
        record.idea = "Notlar";
        record.projectDir = folder_.string();
        record.spec = kSpec;
        record.hasBackend = withBackend;
        if (withBackend) {
            fs::create_directories(migrations());
            writeFile(migrations() / "0001_init.sql", kInitSql);
            // Order matters: the backend must exist before its connection can be written to the
            // folder and before the migration can be applied to it.
            const auto credentials = app::provisionBackend(backend(), record.id, false, "");
            ASSERT_TRUE(credentials.ok()) << credentials.error();
            ASSERT_TRUE(app::writeEnvLocal(folder_.string(), credentials.value().connection, false).ok());
            ASSERT_TRUE(app::applyMigrationSql(backend(), record.id, kInitSql).ok());
            // Matches what was just applied, so a later change has only its new files left to
            // send.
            record.appliedMigrations = {"0001_init.sql"};
        }
        ASSERT_TRUE(projects_.add(record).ok());
        // The flow is put on the finished screen by hand, with the same id, folder and backend
        // flag as the record. The cost starts at 2.0, so a change costing 0.5 must end at 2.5.
        pipeline_.update([&](app::PipelineState& state) {
            state.status = app::PipelineStatus::Done;
            state.projectDir = folder_.string();
            state.currentProjectId = record.id;
            state.spec = kSpec;
            state.hasBackend = withBackend;
            state.costUsd = 2.0;
        });
    }

    // The change run writes `files` into the folder, then answers.
    void changeWrites(std::map<std::string, std::string> files, AgentPass pass = passWith(resultJson("Değişti.", 0.5))) {
        // `files` is captured by value because the callback runs later, when the agent pass starts
        // inside change(), after this function's arguments are gone.
        programs_.onPass = [this, files] {
            for (const auto& [name, text] : files) {
                fs::create_directories((folder_ / name).parent_path());
                writeFile(folder_ / name, text);
            }
        };
        // Replaces the queue, so exactly one agent pass can succeed; a further one would fail to
        // start.
        programs_.passes = {std::move(pass)};
    }

    std::vector<std::string> migratedSql() const {
        std::vector<std::string> sql;
        for (const auto& request : standIn_.requests())
            if (request.path == "/api/backend/migrate")
                sql.push_back(app::Json::parse(request.body).value("sql", ""));
        return sql;
    }

    // The callback writes to a local vector, so the outcome has to arrive before iterate returns;
    // this relies on background_ running its work at once or throwing. Any onOutcome passed in is
    // replaced. Exactly one answer is expected per request.
    app::ChangeOutcome change(const std::string& request, app::IterateOptions options = {}) {
        std::vector<app::ChangeOutcome> outcomes;
        options.onOutcome = [&outcomes](app::ChangeOutcome outcome) { outcomes.push_back(outcome); };
        flow_.iterate(request, std::move(options));
        EXPECT_EQ(outcomes.size(), 1u);
        // Avoids calling front() on an empty vector after the expectation above has already
        // failed.
        return outcomes.empty() ? app::ChangeOutcome::Error : outcomes.front();
    }

    app::ProjectRecord record() const { return projects_.find("prod-1").value(); }

    // A failed read and a database without tables both give an empty list, so the tests look for a
    // table by name.
    std::vector<std::string> tables() {
        const auto status = app::readSchemaStatus(backend(), "prod-1");
        return status ? status->tables : std::vector<std::string>{};
    }

    fs::path folder_;
};

TEST_F(ChangeRequestTest, ANewMigrationOfABackendProductIsAppliedAloneAndRecorded) {
    finishedProduct(true);
    changeWrites({{"supabase/migrations/0002_tags.sql", kTagsSql}});
    EXPECT_EQ(change("Etiket ekle"), app::ChangeOutcome::Started);

    const auto after = state();
    ASSERT_EQ(after.status, app::PipelineStatus::Done) << after.error.value_or("");
    EXPECT_EQ(after.phaseMode, app::PhaseMode::Build);
    EXPECT_EQ(after.runLane, app::PhaseMode::Iterate);
    EXPECT_EQ(after.summary, "Değişti.");
    // 2.0 from the finished product plus 0.5 for the change run.
    EXPECT_DOUBLE_EQ(after.costUsd, 2.5);
    ASSERT_EQ(migratedSql().size(), 2u);  // the first build's, then the change's
    // The new file is sent by itself. Joined with the first migration, it would try to create the
    // notes table a second time.
    EXPECT_EQ(migratedSql().back(), kTagsSql);
    EXPECT_EQ(record().appliedMigrations, (std::vector<std::string>{"0001_init.sql", "0002_tags.sql"}));
    EXPECT_TRUE(record().deployStale);
    const auto present = tables();
    EXPECT_NE(std::find(present.begin(), present.end(), "tags"), present.end());
    // The spec the agent left unchanged gets the request as a change.
    EXPECT_NE(after.spec->find("Etiket ekle"), std::string::npos);
}

TEST_F(ChangeRequestTest, AFirstMigrationProvisionsABackendAndAppliesEverything) {
    finishedProduct(false);
    fs::create_directories(migrations());
    changeWrites({{"supabase/migrations/0001_init.sql", kInitSql}, {"supabase/migrations/0002_tags.sql", kTagsSql}});
    EXPECT_EQ(change("Kullanıcılar giriş yapabilsin"), app::ChangeOutcome::Started);

    ASSERT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
    EXPECT_TRUE(state().hasBackend);
    EXPECT_TRUE(record().hasBackend);
    ASSERT_EQ(migratedSql().size(), 1u);
    // Both files travel in one request, in file name order with a newline between them.
    EXPECT_EQ(migratedSql().front(), std::string(kInitSql) + "\n" + kTagsSql);
    EXPECT_EQ(record().appliedMigrations, (std::vector<std::string>{"0001_init.sql", "0002_tags.sql"}));
    // finishedProduct(false) writes no connection, so one found here was put there by the change.
    EXPECT_TRUE(app::localConnection(folder_.string()));
}

TEST_F(ChangeRequestTest, ADroppedBackendIsProvisionedAgainAndGetsEveryMigration) {
    finishedProduct(true);
    ASSERT_TRUE(standIn_.dropBackend("prod-1").ok());
    changeWrites({{"supabase/migrations/0002_tags.sql", kTagsSql}});
    EXPECT_EQ(change("Etiket ekle"), app::ChangeOutcome::Started);

    ASSERT_EQ(state().status, app::PipelineStatus::Done) << state().error.value_or("");
    EXPECT_EQ(migratedSql().back(), std::string(kInitSql) + "\n" + kTagsSql);
    const auto present = tables();
    EXPECT_NE(std::find(present.begin(), present.end(), "notes"), present.end());
    EXPECT_NE(std::find(present.begin(), present.end(), "tags"), present.end());
}

TEST_F(ChangeRequestTest, ABrokenMigrationEndsOnTheErrorScreenWithTheChangeResumable) {
    finishedProduct(true);
    changeWrites({{"supabase/migrations/0002_broken.sql", kBrokenSql}});
    // Started says only that the change began; the failure that follows is found in the state.
    EXPECT_EQ(change("Bir sütun ekle"), app::ChangeOutcome::Started);

    const auto after = state();
    ASSERT_EQ(after.status, app::PipelineStatus::Error);
    // In plain words, with PostgreSQL's own reason beside it.
    EXPECT_FALSE(after.error->empty());
    EXPECT_EQ(after.errorDetail, "relation \"missing_table\" does not exist (400)");
    // The refused migration stays out of the list, which names only what the backend has really
    // taken.
    EXPECT_EQ(record().appliedMigrations, (std::vector<std::string>{"0001_init.sql"}));
    EXPECT_EQ(app::errorChoices(after, app::ErrorKind::Generic).resumeLane, app::PhaseMode::Iterate);
    ASSERT_TRUE(after.lastIterate);
    EXPECT_EQ(after.lastIterate->request, "Bir sütun ekle");
}

TEST_F(ChangeRequestTest, AStuckChangeThatAddedAMigrationIsNotHandedToTheStrongerModel) {
    finishedProduct(true);
    AgentPass stuck;
    // The same Write to the same file with the same content, 24 times over, is what makes the run
    // count as stuck. The closing line reports error_max_turns, yet the state must name the loop
    // as the error.
    for (int i = 0; i < 24; ++i)
        stuck.lines.push_back(
            R"({"type":"assistant","message":{"content":[{"type":"tool_use","name":"Write","input":{"file_path":"/p/src/a.ts","content":"same"}}]}})");
    stuck.lines.push_back(R"({"type":"result","subtype":"error_max_turns","is_error":true,"total_cost_usd":1.0})");
    changeWrites({{"supabase/migrations/0002_tags.sql", kTagsSql}}, stuck);
    EXPECT_EQ(change("Etiket ekle"), app::ChangeOutcome::Started);

    EXPECT_EQ(state().status, app::PipelineStatus::Error);
    EXPECT_EQ(state().error, "claude-stuck-loop");
    // The fixture records a run before it looks for a scripted pass, so a second attempt would be
    // counted here even though no pass is left for it.
    EXPECT_EQ(programs_.agentRuns().size(), 1u);
}

TEST_F(ChangeRequestTest, ARefusedRequestKeepsTheRunningOneAndTheFlagNeverSticks) {
    finishedProduct(false);
    // A request while a build runs is refused and does not replace the
    // request that "continue" would resume.
    pipeline_.update([](app::PipelineState& state) {
        // The running build is only set in the state, with no process behind it, which is enough
        // for the next request to be refused.
        state.status = app::PipelineStatus::Building;
        state.lastIterate = app::LastIterate{"İlk istek", state.projectDir.value_or(""), {}, {}, {}};
    });
    EXPECT_EQ(change("İkinci istek"), app::ChangeOutcome::Busy);
    EXPECT_EQ(state().lastIterate->request, "İlk istek");

    // A preflight that throws answers once, with an error, and frees the flag.
    pipeline_.update([](app::PipelineState& state) { state.status = app::PipelineStatus::Done; });
    // The flow calls background_ through the fixture at the moment it needs it, so replacing the
    // function here takes effect on the next request.
    background_ = [](std::function<void()>) { throw std::runtime_error("the workers are gone"); };
    EXPECT_EQ(change("Mavi yap"), app::ChangeOutcome::Error);
    EXPECT_FALSE(flow_.changePreflightRunning());
    EXPECT_EQ(state().status, app::PipelineStatus::Done);

    // Must be restored before the following requests, which need the background work to run.
    background_ = [](std::function<void()> work) { work(); };
    programs_.claudeInstalled = false;
    EXPECT_EQ(change("Mavi yap"), app::ChangeOutcome::NoClaude);
    EXPECT_EQ(state().status, app::PipelineStatus::NoClaude);
    // A blank request is told apart from a busy flow or a missing tool: it is answered as Invalid
    // although Claude Code is still missing.
    EXPECT_EQ(change("   "), app::ChangeOutcome::Invalid);
}

TEST_F(ChangeRequestTest, TheToolChecksRunSideBySideAndAMissingClaudeCodeIsNamedFirst) {
    finishedProduct(false);
    // Claude Code's check answers only once Node.js's has begun: checks made
    // one after the other would never get there.
    std::promise<void> nodeAsked;
    const auto nodeBegan = nodeAsked.get_future().share();
    std::once_flag once;
    programs_.onRun = [&](const CommandRequest& request) {
        if (request.args != std::vector<std::string>{"--version"}) return;
        // The second request below checks Node.js again, and setting a promise twice throws, so
        // the signal is given once. For that later request the future is already ready and the
        // wait ends at once.
        if (request.program == "node") std::call_once(once, [&] { nodeAsked.set_value(); });
        if (request.program == "claude") {
            // The limit of ten seconds turns checks made one after the other into a failed
            // expectation instead of a test that hangs.
            EXPECT_EQ(nodeBegan.wait_for(std::chrono::seconds(10)), std::future_status::ready)
                << "Claude Code's check ran before Node.js's began";
        }
    };
    // Both tools are missing for the first request, so the answer shows which one is reported
    // first.
    programs_.claudeInstalled = false;
    programs_.npmInstalled = false;
    EXPECT_EQ(change("Mavi yap"), app::ChangeOutcome::NoClaude);
    EXPECT_EQ(state().status, app::PipelineStatus::NoClaude);

    pipeline_.update([](app::PipelineState& state) { state.status = app::PipelineStatus::Done; });
    programs_.claudeInstalled = true;
    // Node.js itself still answers; npm alone is missing, and that is enough for NoNode, with
    // missingNodeTool saying which of the two it was.
    EXPECT_EQ(change("Mavi yap"), app::ChangeOutcome::NoNode);
    EXPECT_EQ(state().status, app::PipelineStatus::NoNode);
    EXPECT_EQ(state().missingNodeTool, app::NodeTool::Npm);
    EXPECT_EQ(state().phaseMode, app::PhaseMode::Iterate);
}

TEST_F(ChangeRequestTest, ABlockedRequestIsShownOnTheProductTabAndNothingRuns) {
    finishedProduct(false);
    EXPECT_EQ(change("a phishing kit for bank logins"), app::ChangeOutcome::AupBlocked);
    // The refusal leaves the product on its finished screen and is kept in iterateBlockedCategory,
    // not as an error status.
    EXPECT_EQ(state().status, app::PipelineStatus::Done);
    EXPECT_EQ(state().iterateBlockedCategory, "malware");
    EXPECT_TRUE(programs_.agentRuns().empty());
}

}  // namespace
}  // namespace lumra::test
