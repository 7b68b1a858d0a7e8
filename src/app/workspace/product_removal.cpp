/*
 * Decides for one product which questions to ask and what to delete, going from the sign-in state
 * to a preview of the cloud side and then to the delete itself. The paths that take the product
 * off the list ask first and end in one shared step, which may queue the cloud deletion before it
 * removes the record. Standard exceptions stop at the outer function and become a diagnostic line
 * and a false answer.
 */
#include "app/workspace/product_removal.h"

#include <exception>
#include <optional>

#include "app/cloud/backend_delete.h"
#include "app/foundation/diagnostics.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {
namespace {

constexpr std::size_t kRemovalNameLength = 60;

namespace keys {
constexpr std::string_view kConfirm = "build.projects.removeConfirm";
constexpr std::string_view kConfirmDraft = "build.projects.removeConfirmDraft";
constexpr std::string_view kConfirmDraftLocal = "build.projects.removeConfirmDraftLocal";
constexpr std::string_view kConfirmUnknown = "build.projects.removeConfirmUnknown";
constexpr std::string_view kConfirmOk = "build.projects.removeConfirmOk";
constexpr std::string_view kHostingActive = "build.projects.removeHostingActive";
constexpr std::string_view kSigninRequired = "build.projects.removeSigninRequired";
constexpr std::string_view kKeepListOk = "build.projects.removeKeepListOk";
constexpr std::string_view kAnyway = "build.projects.removeAnyway";
constexpr std::string_view kAnywayOk = "build.projects.removeAnywayOk";
}  // namespace keys

// Whether dropping the record also queues its id for a later cloud deletion. Skip covers a backend
// that is already deleted, was never there or must stay while hosting is open.
enum class Teardown { Queue, Skip };

void report(const ProjectRecord& record, const std::string& what) {
    diagnose("[lumra] removeProduct: " + record.id + ": " + what);
}

// Keeps references to its arguments, so it must not outlive the call that made it. The name is
// worked out once, so each question shows the same one.
class Removal {
public:
    Removal(const ProjectRecord& record, const RemovalContext& context, const RemovalConfirmer& confirm)
        : record_(record), context_(context), confirm_(confirm), name_(removalName(record.idea)) {}

    bool run() {
        if (!isPresent(context_.session.get().lumraToken)) {
            // Nobody can delete the backend now; the queue does it after the
            // next sign-in.
            if (record_.hasBackend) return keepList(keys::kSigninRequired, Teardown::Queue);
            // The && runs the drop only after a yes; a no returns false with nothing changed.
            return ask(keys::kConfirmDraftLocal, keys::kKeepListOk) && drop(Teardown::Skip);
        }

        const auto preview =
            previewBackendDelete(context_.cloud, context_.http, context_.session.get().lumraToken, record_.id);
        // A hosted product stays live until the user cancels its hosting.
        if (preview && preview->hostingOpen) return keepList(keys::kHostingActive, Teardown::Skip);
        // A failed preview does not end the removal, it only selects the wording for an unknown
        // cloud state. A product that is deployed but has no backend still gets the full question,
        // not the draft one.
        const auto message = !preview                                ? keys::kConfirmUnknown
                             : preview->backend || preview->deployed ? keys::kConfirm
                                                                     : keys::kConfirmDraft;
        if (!ask(message, keys::kConfirmOk)) return false;

        // The session is read again: the user may have signed out while the
        // question was open.
        const auto deleted =
            deleteBackend(context_.cloud, context_.http, context_.session.get().lumraToken, record_.id);
        if (deleted) return drop(Teardown::Skip);
        // Hosting is tested again because the preview may have failed or the state may have
        // changed while the question was open.
        if (deleted.error() == "hosting-active") return keepList(keys::kHostingActive, Teardown::Skip);
        if (deleted.error() == "signin-required") return keepList(keys::kSigninRequired, Teardown::Queue);
        report(record_, "the cloud backend was not deleted: " + deleted.error());
        return ask(keys::kAnyway, keys::kAnywayOk) && drop(Teardown::Queue);
    }

private:
    bool ask(std::string_view message, std::string_view confirmLabel) const {
        return confirm_(message, confirmLabel, name_);
    }

    bool keepList(std::string_view message, Teardown teardown) const {
        return ask(message, keys::kKeepListOk) && drop(teardown);
    }

    // Takes the record off the list, first queueing its backend for deletion
    // when asked. A write that fails still changes the state in memory, so
    // the product is gone from the list for this run either way.
    bool drop(Teardown teardown) const {
        // The id is queued before the record goes, because afterwards the registry no longer holds
        // it. A queueing failure is reported and the removal still goes on.
        if (teardown == Teardown::Queue) {
            if (auto queued = context_.teardownQueue.queue(record_.id); !queued)
                report(record_, "queueing the cloud backend's deletion: " + queued.error());
        }
        if (auto removed = context_.registry.remove(record_.id); !removed)
            report(record_, "removing the record: " + removed.error());
        return true;
    }

    const ProjectRecord& record_;
    const RemovalContext& context_;
    const RemovalConfirmer& confirm_;
    const std::string name_;
};

}  // namespace

// Collapsing comes before the cut, so runs of blanks do not use up the 60 characters.
std::string removalName(std::string_view idea) {
    return firstCodePoints(collapsedWhiteSpace(idea), kRemovalNameLength);
}

bool removeProduct(const ProjectRecord& record, const RemovalContext& context, const RemovalConfirmer& confirm) {
    try {
        return Removal(record, context, confirm).run();
    } catch (const std::exception& error) {
        report(record, std::string("the removal stopped: ") + error.what());
        return false;
    }
}

}  // namespace lumra::app
