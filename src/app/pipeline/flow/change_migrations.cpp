/*
 * Brings a product's backend in line with the migration files that a change added.
 * applyChangeMigrations compares the folder with the list of applied files, makes sure that a
 * backend exists, sends it the SQL and records the new list. A database that is new or has moved
 * gets all migrations, an existing one only the added files. Failures inside the schema step are
 * thrown and turned into a failed change at the end, while a run that is no longer current leaves
 * quietly.
 */
#include "app/backend/anonymous_auth.h"
#include "app/backend/env_local.h"
#include "app/backend/migrations.h"
#include "app/backend/provisioning.h"
#include "app/backend/schema_requests.h"
#include "app/cloud/url_encoding.h"
#include "app/foundation/diagnostics.h"
#include "app/pipeline/flow/pipeline_flow.h"
#include "app/product/errors/classify_error.h"

namespace lumra::app {

namespace {

const LocalizedText kMigrationFallback{"Yeni veri yapısını uygulayamadım. Tekrar deneyebilirsin.",
                                       "I couldn't apply the new data structure. You can try again."};

// A failure of the schema step with its cause for the log.
struct SchemaFailure {
    std::string message;
};

}  // namespace

// Returns true when the change may go on, also when there was nothing to apply. On false the
// change has either been marked as failed or its run is no longer current, so the caller just
// stops. applied must describe the folder before the agent edited it.
bool PipelineFlow::applyChangeMigrations(const PipelineRun& run, const std::optional<ProjectRecord>& record,
                                         bool hadBackend, const std::vector<std::string>& applied) {
    const auto language = services_.language();
    const auto state = services_.pipeline.get();
    const std::string folder = *state.projectDir;
    const auto current = listMigrationFiles(folder);
    // With 0001 and 0002 in the folder and 0001 in applied, only 0002 is added.
    const auto added = newMigrationFiles(current, applied);
    if (added.empty()) return true;
    const bool english = language == "en";
    // Checked only now, so a product without a record can still be changed as long as no migration
    // is involved.
    if (!record) {
        failChange(run, english ? "Could not apply the new data structure (no project record)."
                                : "Yeni veri yapısı uygulanamadı (proje kaydı yok).");
        return false;
    }
    const std::string addedSql = readMigrationSql(folder, added);
    // Going on without SQL would record these files as applied although nothing had run.
    if (addedSql.empty()) {
        failChange(run, english ? "Could not read the new data structure (invalid migration file)."
                                : "Yeni veri yapısı okunamadı (geçersiz migration dosyası).");
        return false;
    }

    const auto context = backendContext(run);
    const std::string& id = record->id;
    // The service names the backend after the live address's first label.
    const std::string productName = record->deployUrl ? firstHostLabel(*record->deployUrl) : std::string();
    const bool anonymous = wantsAnonymousAuth(state.spec.value_or(""), state.isMultiplayer, folder);
    const auto recordBackend = [&](bool fresh) {
        Json changes{{"hasBackend", true}};
        // A fresh database has run none of the migrations, so the old list is emptied until the
        // full one is stored at the end.
        if (fresh) changes["appliedMigrations"] = Json::array();
        if (const auto stored = services_.projects.update(id, changes); !stored.ok())
            throw std::runtime_error("the product record could not be updated: " + stored.error());
    };
    // A new backend (or the first one): provisioned, written to .env.local
    // and recorded. Throws SchemaFailure when it cannot be had.
    const auto provisionAnew = [&](bool payments) {
        // A refused update returns false without an error, since the state no longer takes this
        // run's changes.
        if (!run.update([](PipelineState& s) { s.buildActivityKey = ActivityKey::Provision; }))
            return false;
        const auto credentials = provisionBackend(context, id, anonymous, productName);
        if (!credentials.ok()) throw SchemaFailure{credentials.error()};
        if (const auto written = writeEnvLocal(folder, credentials.value().connection, payments); !written.ok())
            throw SchemaFailure{written.error()};
        if (!run.update([](PipelineState& s) { s.hasBackend = true; })) return false;
        recordBackend(true);
        return true;
    };

    try {
        bool fresh = false;
        if (hadBackend) {
            // The backend may have been set up with other sign-in settings,
            // or be gone: asking again brings it in line and says which.
            const std::string localUrl = readEnvLocal(folder).url;
            const auto credentials = provisionBackend(context, id, anonymous, productName);
            if (!run.current()) return false;
            if (!credentials.ok()) {
                // Not fatal: the schema step is tried anyway, and a backend that turns out to be
                // missing is provisioned again below.
                diagnose("[lumra] auth reconcile failed: " + credentials.error());
            } else {
                const auto& answer = credentials.value();
                // A local address that differs from the answer means another database. An empty
                // one does not count as moved; the file is then written, but the migrations are
                // not all run again for that reason.
                const bool moved = !localUrl.empty() && localUrl != answer.connection.url;
                if (answer.created || localUrl.empty() || moved)
                    if (const auto written = writeEnvLocal(folder, answer.connection, state.hasPayments);
                        !written.ok())
                        throw SchemaFailure{written.error()};
                fresh = answer.created || moved;
                recordBackend(fresh);
            }
        } else {
            // A first backend cannot be provisioned without the account token, so the user is
            // asked for it before anything is written.
            if (!isPresent(context.lumraToken)) {
                failChange(run, backendAccountRequired(language));
                return false;
            }
            // Payments are off here because the product had no backend until now; the replacement
            // further down passes the product's own setting.
            if (!provisionAnew(false)) return false;
            fresh = true;
        }

        if (!run.update([](PipelineState& s) { s.buildActivityKey = ActivityKey::Schema; })) return false;
        // For a fresh database with files 0001 to 0003, all three are sent; for an existing one
        // where 0003 is new, only that one.
        const std::string allSql = fresh ? readAllMigrationSql(folder) : std::string();
        auto migrated = applyMigrationSql(context, id, fresh && !allSql.empty() ? allSql : addedSql);
        if (!run.current()) return false;
        // One more attempt, with a new backend and all migrations. The test of fresh keeps a
        // backend that was provisioned a moment ago from being replaced again.
        if (!migrated.ok() && migrated.error() == kBackendMissing && !fresh) {
            if (!isPresent(services_.session.get().lumraToken)) {
                failChange(run, backendAccountRequired(language));
                return false;
            }
            if (!provisionAnew(state.hasPayments)) return false;
            if (!run.update([](PipelineState& s) { s.buildActivityKey = ActivityKey::Schema; })) return false;
            migrated = applyMigrationSql(context, id, readAllMigrationSql(folder));
            if (!run.current()) return false;
        }
        if (!migrated.ok()) throw SchemaFailure{migrated.error()};
        // Stores the whole list of files, not just the added ones, because the next change is
        // compared with it.
        if (const auto stored = services_.projects.update(id, Json{{"appliedMigrations", current}}); !stored.ok())
            throw SchemaFailure{"the applied migrations could not be recorded: " + stored.error()};
        return true;
    } catch (const SchemaFailure& failure) {
        if (!run.current()) return false;
        diagnose("[lumra] applyChange/migration failed: " + failure.message);
        // The user gets a localized text and the raw message goes along as the detail.
        failChange(run, localizedError(failure.message, language, services_.session.get().mode, kMigrationFallback),
                   failure.message);
        return false;
    } catch (const std::exception& error) {
        // Also catches the failed record update thrown by recordBackend. Here the change is failed
        // without a detail.
        if (!run.current()) return false;
        diagnose(std::string("[lumra] applyChange/migration failed: ") + error.what());
        failChange(run, localizedError(ErrorValue(error), language, services_.session.get().mode,
                                       kMigrationFallback));
        return false;
    }
}

}  // namespace lumra::app
