/*
 * Assembles a registry record from a pipeline state plus the specification, cost and time the
 * caller hands in, without touching any store.
 */
#include "app/pipeline/flow/product_record.h"

#include "app/workspace/feature_list.h"

namespace lumra::app {

ProjectRecord productRecordOf(const PipelineState& state, const std::string& spec, double costUsd,
                              std::int64_t nowMs) {
    ProjectRecord record;
    // A build without a client id yields a record with an empty id, not an error; a missing folder
    // is treated alike.
    record.id = state.buildClientId.value_or("");
    record.idea = state.idea;
    record.projectDir = state.projectDir.value_or("");
    record.spec = spec;
    record.costUsd = costUsd;
    record.createdAt = record.specUpdatedAt = nowMs;
    record.features = parseFeatureList(spec);
    record.hasBackend = state.hasBackend;
    record.hasStorage = state.hasStorage;
    record.hasPayments = state.hasPayments;
    record.isPwa = state.isPwa;
    record.isMultiplayer = state.isMultiplayer;
    record.isAdmin = state.isAdmin;
    record.edgePayments = state.edgePayments;
    return record;
}

}  // namespace lumra::app
