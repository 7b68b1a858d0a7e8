/*
 * Turns the idea in the pipeline state into a specification ready for review, and picks the way
 * back in after a missing tool. startSpec claims a run, then passes the similar-project question,
 * sign-in, usage policy, tool check and folder creation before it asks the agent for the text.
 * Each stage writes through the run, and a refused write ends the function at once. The old
 * attempt is cleared only after sign-in and policy have passed. For a signed-in user with a
 * feasible idea, a decision is then created and polled for approval.
 */
#include "app/pipeline/flow/pipeline_flow.h"

#include <exception>

#include "app/pipeline/usage_policy_check.h"
#include "app/prompts/specification_prompt.h"
#include "app/prompts/spec_block.h"
#include "app/prompts/spec_traits.h"
#include "app/cloud/auth_mode.h"
#include "app/cloud/auth_required_message.h"
#include "app/foundation/random_id.h"
#include "app/session/session_hydration.h"
#include "app/workspace/project_folder.h"
#include "app/workspace/projects_root_guard.h"
#include "app/workspace/similar_project.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// The attempt's own members, back to their defaults before a new idea.
void clearAttempt(PipelineState& state) {
    // A default state supplies the initial values of the two quality and feasibility members.
    // `projectDir` is not cleared here; startSpec overwrites it once the new folder exists.
    const PipelineState fresh;
    state.error.reset();
    state.errorDetail.reset();
    state.spec.reset();
    state.feasibility = fresh.feasibility;
    state.feasibilityNote.clear();
    state.plan.clear();
    state.planStep = 0;
    state.summary.reset();
    state.costUsd = 0;
    state.blockedCategory.reset();
    state.buildClientId.reset();
    state.decisionClientId.reset();
    state.scaffoldPartial = false;
    state.scaffoldCostUsd = 0;
    state.scaffoldPasses = 0;
    state.scaffoldResult.reset();
    state.buildModel.reset();
    state.backendProvisioned = false;
    state.migrationsApplied = false;
    state.buildQuality = fresh.buildQuality;
    state.missingNodeTool.reset();
}

}  // namespace

void PipelineFlow::startSpec(bool skipSimilar) {
    const auto language = services_.language();
    std::optional<std::string> pendingDecision;
    std::string idea;
    std::optional<ProjectType> projectType;
    PipelineRun run;
    const bool started = services_.pipeline.update([&](PipelineState& state) {
        idea = trimmed(state.idea);
        if (idea.empty() || blocksChanges(state)) return false;
        // A specification still in review may have an open decision. Its id is picked up now
        // because clearAttempt later erases it, and it is settled as cancelled below, outside the
        // store update.
        if (state.status == PipelineStatus::ReviewSpec) pendingDecision = state.decisionClientId;
        projectType = state.projectType;
        run = beginRun(state);
        return true;
    });
    if (!started) return;
    stopApprovalPolling();
    settleInBackground(std::move(pendingDecision), DecisionAnswer::Cancelled);

    if (!skipSimilar) {
        // A match parks the run with a question in the state and nothing else is started. Calling
        // again with `skipSimilar` goes past it, and the update below then removes the question.
        if (auto similar = findSimilarProject(idea, services_.projects.get().projects)) {
            run.update([&](PipelineState& state) {
                state.similarPrompt = SimilarPrompt{similar->id, similar->idea, similar->score};
            });
            return;
        }
    }
    if (!run.update([](PipelineState& state) { state.similarPrompt.reset(); })) return;

    try {
        // Refreshed before the session is read, so the sign-in test works on the state after the
        // refresh.
        refreshCloudConfig(services_.session, services_.cloud, services_.http);
        const auto session = sessionData(services_.session.get());
        if (!isAuthReady(session)) {
            const auto message = authRequiredMessage(session);
            return fail(run, language == "en" ? message.en : message.tr);
        }

        const auto policy = checkUsagePolicy(idea);
        if (policy.verdict == PolicyVerdict::Block) {
            run.update([&](PipelineState& state) {
                // The reset comes first, since it would otherwise undo the lines below; the run id
                // is put back so the blocked state still belongs to this run.
                resetPipelineState(state, true);
                state.runId = run.id();
                state.status = PipelineStatus::Blocked;
                state.blockedCategory = policy.category;
            });
            return;
        }

        if (!run.update([&](PipelineState& state) {
                clearAttempt(state);
                state.status = PipelineStatus::Checking;
                state.disclosureCategory.reset();
                // A flagged idea continues, unlike a blocked one, and only its category is kept.
                // The reset above stops a flag from an earlier idea from carrying over.
                if (policy.verdict == PolicyVerdict::Flag) state.disclosureCategory = policy.category;
            }))
            return;
        snapshot_.remove();

        if (!toolsPresent(run, false)) return;

        const auto folder = createProjectFolder(idea);
        if (!folder.ok()) return fail(run, folder.error());
        const std::string projectDir = folder.value().string();
        // Checked before the path enters the state or reaches the agent, so a folder outside the
        // projects root is never used as a working directory here.
        if (!isInsideProjectsRoot(projectDir)) return fail(run, unsafeFolderMessage(projectDir));
        if (!run.update([&](PipelineState& state) {
                state.projectDir = projectDir;
                state.status = PipelineStatus::Spec;
            }))
            return;

        const auto result = runSpecification(services_.agent, idea, projectDir, language, projectType, run.stop());
        if (!result.ok) return fail(run, result.error.empty() ? "Spec üretilemedi." : result.error);

        const auto feasibility = feasibilityOf(result.text);
        if (!run.update([&](PipelineState& state) {
                state.spec = result.text;
                state.plan = planSteps(result.text);
                state.feasibility = feasibility.level;
                state.feasibilityNote = feasibility.note;
                state.costUsd = result.costUsd;
                state.status = PipelineStatus::ReviewSpec;
            }))
            return;

        // Without a token, or with a feasibility of No, the specification stays in review and no
        // decision is created.
        if (!isPresent(session.lumraToken) || feasibility.level == FeasibilityLevel::No) return;
        const std::string decisionId = newUuid();
        // The id is stored before the decision is created, so a refused update leaves no decision
        // behind and polling starts with an id the state already knows.
        if (!run.update([&](PipelineState& state) { state.decisionClientId = decisionId; })) return;
        decisions_.create({decisionId, idea, result.text});
        startApprovalPolling(decisionId);
    } catch (const std::exception& error) {
        fail(run, error.what());
    }
}

// Resumes according to how far the work had got; a status other than NoNode or NoClaude does
// nothing.
void PipelineFlow::retryMissingTool() {
    const auto state = services_.pipeline.get();
    const bool missingTool = state.status == PipelineStatus::NoNode || state.status == PipelineStatus::NoClaude;
    // Tested first, because a change to an existing product would otherwise fall into the build
    // branch below.
    if (missingTool && state.phaseMode == PhaseMode::Iterate) {
        retryChange();
        return;
    }
    // startSpec clears the old specification before its tool check, so NoClaude with both a
    // specification and a folder points to a later stage, and the build is confirmed again.
    if (state.status == PipelineStatus::NoNode ||
        (state.status == PipelineStatus::NoClaude && state.spec && state.projectDir)) {
        confirmBuild(false);
        return;
    }
    // No specification to build from, so the idea starts over, with true to skip the
    // similar-project question.
    if (state.status == PipelineStatus::NoClaude) startSpec(true);
}

}  // namespace lumra::app
