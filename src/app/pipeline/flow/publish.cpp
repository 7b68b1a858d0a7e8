/*
 * Takes a product from its folder to a live address while the pipeline state moves from Building
 * through Uploading to Done or Error. publish claims a sequence number inside one store update;
 * publishProduct then prepares the backend, builds, uploads, deploys the edge functions and leaves
 * a last check to the background. State changes after the claim go through updatePublish, which
 * drops them once another publish or project has taken over. Failed steps travel as exceptions up
 * to publish, which stores them as the deploy error. Pipeline runs share the handling of edge
 * function secrets.
 */
#include <exception>

#include "app/backend/anonymous_auth.h"
#include "app/backend/edge_functions.h"
#include "app/backend/env_local.h"
#include "app/backend/migrations.h"
#include "app/backend/schema_plan.h"
#include "app/backend/schema_requests.h"
#include "app/foundation/diagnostics.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/pipeline/gates/smoke_test.h"
#include "app/publish/deploy_requests.h"
#include "app/publish/dist_packing.h"
#include "app/publish/publish_texts.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// A failed step of a publish: its code ("build-failed", "no-index", ...) or
// the message of the failure.
struct PublishFailure {
    std::string code;
};

// Turns a failed status into the exception publish catches, so a required step can be a single
// line in publishProduct.
void check(const Status& status) {
    if (!status.ok()) throw PublishFailure{status.error()};
}

}  // namespace

// Both parts must match: a newer publish changes the sequence number, and opening another project
// changes the id without starting a publish.
bool PipelineFlow::PublishRun::current(const PipelineState& state) const {
    return state.publishSeq == seq && state.currentProjectId == productId;
}

// The check and the change happen in one store update, so nothing can take over between them.
// False means the publish is outdated and `change` did not run.
bool PipelineFlow::updatePublish(const PublishRun& publish, const std::function<void(PipelineState&)>& change) {
    return services_.pipeline.update([&](PipelineState& state) {
        if (!publish.current(state)) return false;
        change(state);
        return true;
    });
}

bool PipelineFlow::publish(std::optional<std::string> slug, bool force) {
    const auto before = services_.pipeline.get();
    if (!before.projectDir || blocksChanges(before)) return false;
    if (!before.currentProjectId) {
        services_.pipeline.update([](PipelineState& state) {
            state.deployStatus = DeployStatus::Error;
            state.deployError = "no-project";
        });
        return false;
    }
    const std::string id = *before.currentProjectId;
    // The gate is judged on the snapshot in `before`; a product without a review passes none for
    // both verdict and severity.
    const auto gate = shipGateFor(before.reviewResult ? std::optional(before.reviewResult->verdict) : std::nullopt,
                                  before.reviewResult ? before.reviewResult->severity : std::nullopt,
                                  before.testStatus, productHasBackend(before));

    PublishRun run{0, id};
    const bool began = services_.pipeline.update([&](PipelineState& state) {
        // Checked again under the store's lock: two presses start one publish.
        if (state.currentProjectId != id || blocksChanges(state)) return false;
        // Without `force` a gate only leaves its question in the state and nothing starts; a
        // second call with `force` gets past this point.
        if (gate && !force) {
            state.shipGateAsk = gate;
            return false;
        }
        state.deployStatus = DeployStatus::Building;
        state.deployError.reset();
        state.deployWarning.reset();
        state.shipGateAsk.reset();
        state.hostingStatus.reset();
        state.deployStartedAt = services_.nowMs();
        // The number is taken in the same update that sets Building, so from here on an earlier
        // publish no longer counts as current and its late results are dropped.
        run.seq = state.publishSeq = ++publishCount_;
        return true;
    });
    if (!began) return false;
    if (gate) {
        diagnose("[lumra] ship-gate override — founder " + std::string(enumName(*gate)) +
                 " bulgusuna rağmen yayınladı (proje " + id + ")");
        // Reached with a gate only when `force` was given. Failing to record the override is
        // logged and does not stop the publish.
        if (const auto stored = services_.projects.update(id, Json{{"shipGateOverride", enumName(*gate)}});
            !stored.ok())
            diagnose("[lumra] publish: the override could not be recorded: " + stored.error());
    }

    try {
        return publishProduct(run, before, slug);
    } catch (const PublishFailure& failure) {
        // Goes through updatePublish so that the failure of an outdated publish cannot put an
        // error over the progress of a newer one.
        updatePublish(run, [&](PipelineState& state) {
            state.deployStatus = DeployStatus::Error;
            state.deployError = failure.code;
        });
    } catch (const std::exception& error) {
        updatePublish(run, [&](PipelineState& state) {
            state.deployStatus = DeployStatus::Error;
            state.deployError = error.what();
        });
    }
    return false;
}

// Needs `product.projectDir` to be set, which publish has checked. Returns true only if the
// finished state was still shown for this publish; failed required steps throw.
bool PipelineFlow::publishProduct(const PublishRun& run, const PipelineState& product,
                                  const std::optional<std::string>& slug) {
    const std::string folder = *product.projectDir;
    const std::string& id = run.productId;
    const BackendContext context{services_.cloud, services_.http, services_.clock, services_.session.get().lumraToken,
                                 publishStop_.get_token()};
    if (!isPresent(context.lumraToken)) throw PublishFailure{"lumra-auth-required"};

    // The live backend must have the product's tables, and the product must
    // reach the backend that has them.
    const auto plan = publishSchemaPlan(context, folder, id);
    // The migration list is recorded after the SQL has been applied: if applying throws, the
    // project does not claim migrations the backend lacks. With no SQL the list is still recorded.
    if (plan.migrateManaged) {
        if (const auto sql = readAllMigrationSql(folder); !sql.empty()) check(applyMigrationSql(context, id, sql));
        check(services_.projects.update(id, Json{{"appliedMigrations", listMigrationFiles(folder)}}));
    }
    // Must come before the build, so that the build runs with the new backend settings. Checkout
    // settings are kept if either the state or the existing file shows payments.
    if (plan.repointTo)
        check(writeEnvLocal(folder, *plan.repointTo, product.hasPayments || envLocalHasCheckout(folder)));
    const bool anonymous = wantsAnonymousAuth(product.spec.value_or(""), product.isMultiplayer, folder);

    CommandRequest build;
    build.program = "npm";
    build.args = {"run", "build"};
    build.cwd = folder;
    build.timeLimit = kBuildTimeLimit;
    build.stop = publishStop_.get_token();
    const auto built = runCommand(services_.processes, build, true);
    // A command that could not run, a non-zero exit code and a timeout all end in the same code;
    // an exit code of 0 does not rescue a build that timed out.
    if (!built.ok() || built.value().code != 0 || built.value().timedOut) throw PublishFailure{"build-failed"};

    updatePublish(run, [](PipelineState& state) { state.deployStatus = DeployStatus::Uploading; });
    auto files = packDist(folder);
    if (!files.ok()) throw PublishFailure{files.error()};
    std::optional<std::string> address;
    // A slug of blanks counts as none: "  shop " asks for "shop", while "   " leaves `address`
    // empty.
    if (slug)
        if (auto typed = trimmed(*slug); !typed.empty()) address = std::move(typed);
    const auto uploaded =
        uploadDeploy(context, DeployRequest{id, publishIdea(product.idea), address, anonymous,
                                            std::move(files).value()});
    if (!uploaded.ok()) throw PublishFailure{uploaded.error()};

    auto warnings = uploaded.value().warnings;
    const auto functions = deployEdgeFunctions(context, id, folder);
    // The upload has already succeeded here, so failed functions add a warning instead of ending
    // the publish as an error.
    if (functions.outcome == EdgeDeploy::Failed) warnings.emplace_back("edge_functions_failed");
    updatePublish(run, [&](PipelineState& state) { takeEdgeSecrets(state, functions.secretNames); });
    recordEdgePayments(id, functions.secretNames);

    const std::string url = uploaded.value().url;
    // Written without asking whether the publish is still current, because the upload is a fact
    // about the project whichever one is open. A failed write is only logged.
    if (const auto stored = services_.projects.update(id, Json{{"deployUrl", url}, {"deployStale", false}});
        !stored.ok())
        diagnose("[lumra] publish: the live address could not be recorded: " + stored.error());
    const bool shown = updatePublish(run, [&](PipelineState& state) {
        state.deployStatus = DeployStatus::Done;
        state.deployUrl = url;
        state.deployWarning = shownWarning(warnings);
    });
    if (!shown) return false;

    // Runs after this function has returned, hence the copies of `run` and the token. This context
    // is built without the stop token that the publish itself uses.
    services_.background([this, run, context = BackendContext{services_.cloud, services_.http, services_.clock,
                                                              context.lumraToken}] {
        const auto verified = verifyDeploy(context, run.productId);
        updatePublish(run, [&](PipelineState& state) {
            // The status is tested again because the state may have left Done while the check was
            // running.
            if (state.deployStatus == DeployStatus::Done)
                state.deployWarning = warningAfterVerify(state.deployWarning, verified);
        });
    });
    return true;
}

void PipelineFlow::dismissShipGate() {
    services_.pipeline.update([](PipelineState& state) { state.shipGateAsk.reset(); });
}

// Replaces the earlier names instead of adding to them, so a list without a payment secret also
// turns `edgePayments` off in the state.
void takeEdgeSecrets(PipelineState& state, const std::vector<std::string>& names) {
    state.requiredSecrets = names;
    state.edgePayments = std::any_of(names.begin(), names.end(), paymentSecret);
}

// Only ever writes true: names without a payment secret leave the stored project as it was, unlike
// the state, where takeEdgeSecrets sets the flag either way.
void PipelineFlow::recordEdgePayments(const std::string& productId, const std::vector<std::string>& names) {
    if (std::none_of(names.begin(), names.end(), paymentSecret)) return;
    if (const auto stored = services_.projects.update(productId, Json{{"edgePayments", true}}); !stored.ok())
        diagnose("[lumra] the product's payment functions could not be recorded: " + stored.error());
}

void PipelineFlow::deployFunctionsOfRun(const PipelineRun& run, const std::string& productId) {
    const auto state = services_.pipeline.get();
    if (!state.hasBackend || !state.projectDir) return;
    const auto deployed = deployEdgeFunctions(backendContext(run), productId, *state.projectDir);
    // A refused update ends the function before the project record is touched.
    if (!run.update([&](PipelineState& current) { takeEdgeSecrets(current, deployed.secretNames); })) return;
    recordEdgePayments(productId, deployed.secretNames);
}

}  // namespace lumra::app
