// The whole-product scenario of the model API fake through the real pinned
// CLI and the pipeline's own steps: the specification run, the build run in
// the product folder, the test gate with real npm (`npm run build`, then
// `npm test`, and a repair run while they fail) and the review. The product
// the scripted agent writes has no dependencies, so npm fetches nothing.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/agent/agent_runner.h"
#include "app/pipeline/gates/gate_run.h"
#include "app/pipeline/gates/review_gate.h"
#include "app/pipeline/gates/test_gate.h"
#include "app/agent/plan_step_marker.h"
#include "app/prompts/build_prompt.h"
#include "app/prompts/spec_block.h"
#include "app/prompts/specification_prompt.h"
#include "app/workspace/feature_list.h"
#include "cli_sandbox.h"
#include "host/process/app_processes.h"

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
        std::string idea;
        bool repaired;  // the first tests fail and a repair run mends them
    };
    const std::vector<Case> cases{{"FAKE_PRODUCT bir tanıtım sayfası", false},
                                  {"FAKE_PRODUCT_FAILTEST bir tanıtım sayfası", true}};
    app::AgentRunner agent(host::appProcesses(runner_), [this] { return modelApiEnvironment(); });
    for (const auto& [idea, repaired] : cases) {
        SCOPED_TRACE(idea);
        const fs::path folder = product_ / (repaired ? "failtest" : "plain");
        fs::create_directories(folder);

        const app::RunResult spec = app::runSpecification(agent, idea, folder.string(), "tr", std::nullopt);
        ASSERT_TRUE(spec.ok) << spec.error;
        const auto block = app::readSpecBlock(spec.text);
        ASSERT_TRUE(block.has_value()) << spec.text;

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
        EXPECT_EQ(app::parseFeatureList(readFile(folder / "LUMRA-SPEC.md")),
                  (std::vector<app::Feature>{{"Ana sayfa", app::FeatureStatus::Done}}));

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

}  // namespace
}  // namespace lumra::test
