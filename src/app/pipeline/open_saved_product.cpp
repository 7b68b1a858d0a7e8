/*
 * Turns a stored record into a finished pipeline state in two steps. The record's members are put
 * in place at once, so the product shows without waiting for its files; a background job then
 * reads the folder and refreshes what the files know better. Both steps write through the store,
 * and the second one checks the product id first.
 */
#include "app/pipeline/open_saved_product.h"

#include "app/workspace/feature_list.h"
#include "app/workspace/product_files.h"

namespace lumra::app {

namespace {

PipelineState stateOf(const ProjectRecord& record) {
    PipelineState state;
    state.status = PipelineStatus::Done;
    state.idea = record.idea;
    state.projectDir = record.projectDir;
    state.spec = record.spec;
    state.summary = record.summary;
    state.testStatus = record.testStatus;
    state.regressionSignal = record.regressionSignal;
    // A review without a verdict counts as no review, even if a summary or severity was stored.
    if (record.reviewVerdict)
        state.reviewResult = ReviewResult{*record.reviewVerdict, record.reviewSummary.value_or(""),
                                          record.reviewSeverity};
    state.costUsd = record.costUsd;
    state.currentProjectId = record.id;
    state.buildClientId = record.id;
    state.features = record.features;
    state.hasBackend = record.hasBackend;
    state.hasStorage = record.hasStorage;
    state.hasPayments = record.hasPayments;
    state.isPwa = record.isPwa;
    state.isMultiplayer = record.isMultiplayer;
    state.isAdmin = record.isAdmin;
    state.providedSecrets = record.providedSecrets;
    state.edgePayments = record.edgePayments;
    // A stale address is left out together with the "done" status, so the product opens as not
    // published.
    if (record.deployUrl && !record.deployStale) {
        state.deployUrl = record.deployUrl;
        state.deployStatus = DeployStatus::Done;
    }
    return state;
}

}  // namespace

void openSavedProduct(PipelineStore& pipeline, const ProjectRecord& record, const BackgroundRunner& background,
                      SecretNameScan secretNames) {
    pipeline.update([&](PipelineState& state) { replacePipelineState(state, stateOf(record)); });
    if (!record.hasBackend) secretNames = nullptr;
    // Id and folder are copied because the job may run after `record` is gone. The store is held
    // by reference and must outlive the job.
    background([&pipeline, id = record.id, folder = record.projectDir, secretNames = std::move(secretNames)] {
        const std::string spec = readProductSpec(folder);
        const std::string changelog = readChangelog(folder);
        const auto required = secretNames ? std::optional(secretNames(folder)) : std::nullopt;
        pipeline.update([&](PipelineState& state) {
            // The files are read outside the update, so another product may have been opened
            // meanwhile.
            if (state.currentProjectId != id) return;
            if (!spec.empty()) {
                state.spec = spec;
                state.features = parseFeatureList(spec);
            }
            state.changelog = changelog;
            if (required) state.requiredSecrets = *required;
        });
    });
}

}  // namespace lumra::app
