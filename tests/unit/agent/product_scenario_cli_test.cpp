// The whole-product scenario of the model API fake through the real pinned
// CLI and the pipeline's own steps: the specification run, the build run in
// the product folder, the test gate with real npm (`npm run build`, then
// `npm test`, and a repair run while they fail), the review, and the change
// runs on a finished product. The product the scripted agent writes has no
// dependencies, so npm fetches nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/agent/agent_runner.h"
#include "app/agent/loop_detector.h"
#include "app/pipeline/gates/gate_run.h"
#include "app/pipeline/gates/review_gate.h"
#include "app/pipeline/gates/test_gate.h"
#include "app/agent/plan_step_marker.h"
#include "app/prompts/build_prompt.h"
#include "app/prompts/change_prompt.h"
#include "app/prompts/spec_block.h"
#include "app/prompts/specification_prompt.h"
#include "app/workspace/feature_list.h"
#include "cli_sandbox.h"
#include "host/process/app_processes.h"
#include "product_files.h"
#include "product_scenario.h"

namespace lumra::test {
namespace {

namespace fs = std::filesystem;

class ProductScenarioCli : public CliSandbox {
protected:
    void SetUp() override {
        CliSandbox::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // npm would otherwise look up its own newest version on the registry.
        environment_.push_back(std::make_unique<ScopedEnv>("npm_config_update_notifier", "false"));
    }
};

TEST_F(ProductScenarioCli, TheScriptedAgentBuildsAProductThatNpmBuildsAndTests) {
    struct Case {
        std::string name;
        std::string idea;
        bool repaired;  // the first tests fail and a repair run mends them
        bool backend;   // the build also writes the database schema
    };
    const std::vector<Case> cases{{"plain", "FAKE_PRODUCT bir tanıtım sayfası", false, false},
                                  {"failtest", "FAKE_PRODUCT_FAILTEST bir tanıtım sayfası", true, false},
                                  {"backend", "FAKE_PRODUCT_BACKEND bir not defteri", false, true}};
    app::AgentRunner agent(host::appProcesses(runner_), [this] { return modelApiEnvironment(); });
    for (const auto& [name, idea, repaired, backend] : cases) {
        SCOPED_TRACE(idea);
        const fs::path folder = product_ / name;
        fs::create_directories(folder);

        const app::RunResult spec = app::runSpecification(agent, idea, folder.string(), "tr", std::nullopt);
        ASSERT_TRUE(spec.ok) << spec.error;
        const auto block = app::readSpecBlock(spec.text);
        ASSERT_TRUE(block.has_value()) << spec.text;
        EXPECT_EQ(block->backend, backend);
        EXPECT_EQ(block->entities, backend ? std::vector<std::string>{"note"} : std::vector<std::string>{});

        app::BuildRequest request;
        request.spec = spec.text;
        request.folder = folder.string();
        request.language = "tr";
        request.archetype = block->archetype;
        request.plan = block->plan;
        int lastStep = 0;
        const app::RunResult build = app::runBuild(agent, request, [&](const app::RunProgress& progress) {
            if (const auto step = app::planStepOf(progress.line)) lastStep = std::max(lastStep, *step);
        });
        ASSERT_TRUE(build.ok) << build.error;
        EXPECT_EQ(lastStep, 3);
        EXPECT_FALSE(build.text.empty());
        std::vector<app::Feature> features{{"Ana sayfa", app::FeatureStatus::Done}};
        if (backend) features.push_back({"Notlar", app::FeatureStatus::Done});
        EXPECT_EQ(app::parseFeatureList(readFile(folder / "LUMRA-SPEC.md")), features);
        EXPECT_EQ(fs::exists(folder / fakes::kInitMigrationPath), backend);

        app::PipelineStore pipeline;
        app::GateHooks hooks;
        hooks.run = app::PipelineRun(pipeline, pipeline.get().runId, {});
        const app::GateRun gate{agent, host::appProcesses(runner_), folder, "tr", std::nullopt, hooks, {}};
        const auto tested = app::testAndRepair(gate);
        ASSERT_TRUE(tested.has_value());
        EXPECT_EQ(tested->smoke.status, app::TestStatus::Pass) << tested->smoke.detail;
        EXPECT_EQ(tested->repairCostUsd > 0, repaired);
        EXPECT_NE(readFile(folder / "dist" / "index.html").find("<h1>Hoş geldiniz</h1>"), std::string::npos);

        const app::ReviewReport review = app::runReview(agent, spec.text, folder, "tr", {}, std::nullopt);
        EXPECT_EQ(review.result.verdict, app::ReviewVerdict::Clean) << review.result.summary;
    }
}

// The migration files of a product folder, by name.
std::vector<std::string> migrationsIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / "supabase" / "migrations"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each change runs through the change prompt on its own copy of the finished
// backend product, written straight from the scenario's files.
TEST_F(ProductScenarioCli, ChangeRunsEditThePageAndAddTheMigrationTheRequestAsksFor) {
    const fs::path built = product_ / "built";
    for (const auto& file : fakes::productFiles(fakes::kBackendProductMarker, fakes::TestOutcome::Pass)) {
        fs::create_directories((built / file.path).parent_path());
        std::ofstream(built / file.path, std::ios::binary) << file.content;
    }
    const std::string spec = fakes::productSpecification(fakes::kBackendProductMarker);

    struct Case {
        std::string name;
        std::string request;
        std::string language;
        std::vector<std::string> migrations;  // in the folder afterwards
        bool stuck;                           // the run ends in a loop
    };
    const std::vector<Case> cases{
        {"unmarked", "Başlığı daha sıcak yap", "tr", {"0001_init.sql"}, false},
        {"edit", "FAKE_CHANGE_EDIT make the heading warmer", "en", {"0001_init.sql"}, false},
        {"table", "FAKE_CHANGE_TABLE görev listesi ekle", "tr", {"0001_init.sql", "0002_tasks.sql"}, false},
        {"broken", "FAKE_CHANGE_BROKEN notları projelere ayır", "tr", {"0001_init.sql", "0002_broken.sql"}, false},
        {"loop", "FAKE_CHANGE_LOOP görev listesi ekle", "tr", {"0001_init.sql", "0002_tasks.sql"}, true},
    };
    app::AgentRunner agent(host::appProcesses(runner_), [this] { return modelApiEnvironment(); });
    for (const auto& [name, request, language, migrations, stuck] : cases) {
        SCOPED_TRACE(name);
        const fs::path folder = product_ / name;
        fs::copy(built, folder, fs::copy_options::recursive);
        app::ChangeRequest change;
        change.request = request;
        change.currentSpec = spec;
        change.folder = folder.string();
        change.language = language;
        change.changelog = readFile(folder / "LUMRA-CHANGELOG.md");
        change.hasBackend = true;

        const app::RunResult run = app::runChange(agent, change, {});
        EXPECT_EQ(migrationsIn(folder), migrations);
        if (stuck) {
            EXPECT_FALSE(run.ok);
            EXPECT_EQ(run.error, app::kStuckLoopError);
            continue;
        }
        ASSERT_TRUE(run.ok) << run.error;
        EXPECT_FALSE(run.text.empty());
        EXPECT_EQ(run.text.find('\n'), std::string::npos) << "one sentence: " << run.text;
        EXPECT_NE(readFile(folder / "src" / "index.js").find(fakes::kChangedGreeting), std::string::npos);
        const std::string notes = readFile(folder / "LUMRA-SPEC.md");
        EXPECT_NE(notes.find(fakes::kBackendProductMarker), std::string::npos);
        const auto features = app::parseFeatureList(notes);
        const auto named = [](const app::Feature& feature) { return feature.name == "Görevler"; };
        EXPECT_EQ(std::count_if(features.begin(), features.end(), named), name == "table" ? 1 : 0);
        EXPECT_EQ(app::recentChangelogLines(readFile(folder / "LUMRA-CHANGELOG.md")).size(), 2u);
    }

    const std::string tasks = readFile(product_ / "table" / fakes::kTasksMigrationPath);
    for (const std::string_view rule : {"create table if not exists public.tasks", "user_id uuid",
                                        "references auth.users", "enable row level security",
                                        "drop policy if exists", "auth.uid() = user_id"})
        EXPECT_NE(tasks.find(rule), std::string::npos) << rule;

    // The edited page still passes its own tests and shows the new heading.
    app::PipelineStore pipeline;
    app::GateHooks hooks;
    hooks.run = app::PipelineRun(pipeline, pipeline.get().runId, {});
    const fs::path edited = product_ / "edit";
    const app::GateRun gate{agent, host::appProcesses(runner_), edited, "en", std::nullopt, hooks, {}};
    const auto tested = app::testAndRepair(gate);
    ASSERT_TRUE(tested.has_value());
    EXPECT_EQ(tested->smoke.status, app::TestStatus::Pass) << tested->smoke.detail;
    EXPECT_EQ(tested->repairCostUsd, 0.0);
    EXPECT_NE(readFile(edited / "dist" / "index.html").find(fakes::kChangedGreeting), std::string::npos);
}

}  // namespace
}  // namespace lumra::test
