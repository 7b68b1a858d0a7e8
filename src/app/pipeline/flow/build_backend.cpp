/*
 * Sets up a product's database during a build in two steps: provisioning obtains a backend and
 * writes its connection into the product folder, and the schema step sends the generated migration
 * SQL. Both return true when the build may go on, also when there is nothing to do, and false
 * after a failure or once the run is no longer current. Flags in the pipeline state mark finished
 * steps, so a later call skips them.
 */
#include <filesystem>
#include <fstream>

#include "app/backend/anonymous_auth.h"
#include "app/backend/env_local.h"
#include "app/backend/migrations.h"
#include "app/backend/provisioning.h"
#include "app/backend/schema_requests.h"
#include "app/foundation/diagnostics.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/prompts/spec_traits.h"
#include "app/product/errors/classify_error.h"

namespace lumra::app {

namespace {

// Kept next to the product, so that a failed backend set-up can be looked at
// (and sent to support) after the program has closed. A write that fails is
// not reported: the error screen already says what went wrong.
void writeProvisionErrorLog(const std::string& folder, std::string_view step, std::string_view message) {
    // Truncating keeps only the latest failure. The folder must exist, since the stream does not
    // create it; the writes then do nothing.
    std::ofstream log(std::filesystem::path(folder) / "lumra-error.log", std::ios::trunc);
    log << "step=" << step << "\nname=Error\nmessage=" << message << "\nstack=\n";
}

const LocalizedText kProvisionFallback{"Veri tabanını kuramadım. Tekrar deneyebilirsin.",
                                       "I couldn't set up the database. You can try again."};

}  // namespace

// Reads the session's token at the time of the call and adds the run's stop token, which the
// heartbeat's context leaves out.
BackendContext PipelineFlow::backendContext(const PipelineRun& run) const {
    return BackendContext{services_.cloud, services_.http, services_.clock, services_.session.get().lumraToken,
                          run.stop()};
}

void PipelineFlow::heartbeatInBackground(std::string clientId) {
    // The id moves into the closure because the parameter is gone by the time background work may
    // run. The captured `this` must outlive that work.
    services_.background([this, clientId = std::move(clientId)] {
        // Not tied to a run: a heartbeat is worth sending even when the user
        // has moved on.
        services_.heartbeats.send(BackendContext{services_.cloud, services_.http, services_.clock,
                                                 services_.session.get().lumraToken},
                                  clientId);
    });
}

bool PipelineFlow::provisionForBuild(const PipelineRun& run) {
    const auto language = services_.language();
    const auto state = services_.pipeline.get();
    // Tested before the token, so a product without a backend needs no account.
    if (!state.hasBackend || state.backendProvisioned) return true;
    const auto context = backendContext(run);
    if (!isPresent(context.lumraToken)) {
        fail(run, backendAccountRequired(language));
        return false;
    }
    if (!run.update([](PipelineState& current) { current.buildActivityKey = ActivityKey::Provision; })) return false;

    // From here on the state must hold a project folder, a spec and a client id, which are
    // dereferenced without a test.
    const std::string folder = *state.projectDir;
    const bool anonymous = wantsAnonymousAuth(*state.spec, state.isMultiplayer, folder);
    // Returns false on both paths so that callers can return it directly. A run that is no longer
    // current leaves neither a log nor an error.
    const auto failed = [&](std::string_view step, const std::string& message) {
        if (!run.current()) return false;
        diagnose("[lumra] provision failed: " + message);
        writeProvisionErrorLog(folder, step, message);
        fail(run, localizedError(message, language, services_.session.get().mode, kProvisionFallback));
        return false;
    };
    const auto credentials = provisionBackend(context, *state.buildClientId, anonymous, "");
    if (!credentials.ok()) return failed("provision", credentials.error());
    // The run may have ended during the request; its credentials are then not written to the
    // folder.
    if (!run.current()) return false;
    if (const auto written = writeEnvLocal(folder, credentials.value().connection, state.hasPayments); !written.ok())
        return failed("writeEnvLocal", written.error());
    // The flag is set only after the connection is on disk, so a failed write repeats the step on
    // the next try. The snapshot comes last so that it includes the flag.
    if (!run.update([](PipelineState& current) { current.backendProvisioned = true; })) return false;
    writeSnapshot(run);
    return true;
}

bool PipelineFlow::applySchemaForBuild(const PipelineRun& run) {
    const auto language = services_.language();
    const auto state = services_.pipeline.get();
    if (!state.hasBackend || state.migrationsApplied) return true;
    const std::string sql = readAllMigrationSql(*state.projectDir);
    if (sql.empty()) {
        // Missing SQL is a failure only when the spec names entities. Without any, the step is
        // marked as done and nothing is sent.
        if (!specTraits(*state.spec).entities.empty()) {
            fail(run, language == "en" ? "Data structure was not generated, please retry."
                                       : "Veri yapısı üretilemedi, tekrar deneyin.");
            return false;
        }
        return run.update([](PipelineState& current) { current.migrationsApplied = true; });
    }
    if (!run.update([](PipelineState& current) { current.buildActivityKey = ActivityKey::Schema; })) return false;
    if (const auto applied = applyMigrationSql(backendContext(run), *state.buildClientId, sql); !applied.ok()) {
        // This error text is shown as it comes, without localizedError, and only while the run is
        // current.
        if (run.current()) fail(run, applied.error());
        return false;
    }
    if (!run.update([](PipelineState& current) { current.migrationsApplied = true; })) return false;
    writeSnapshot(run);
    return true;
}

std::string backendAccountRequired(std::string_view language) {
    return language == "en" ? "Data/sign-in needs a Lumra account." : "Veri/giriş için Lumra hesabı gerekli.";
}

}  // namespace lumra::app
