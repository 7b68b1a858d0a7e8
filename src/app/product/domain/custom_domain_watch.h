#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/backend/backend_context.h"
#include "app/foundation/store.h"
#include "app/foundation/subscription.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/domain/domain_dialog_state.h"
#include "app/product/services/service_actions.h"
#include "app/session/background_runner.h"
#include "app/workspace/project_registry.h"
#include "common/clock.h"
#include "common/result.h"

namespace lumra::app {

// How often a domain awaiting its DNS records is read again.
inline constexpr std::chrono::milliseconds kDomainPollInterval{12000};

// What the dialog reaches outside itself.
struct CustomDomainPorts {
    PipelineStore& pipeline;
    ProjectRegistry& projects;
    BackgroundRunner background;
    // A fresh context (the token of the moment) for each request.
    std::function<BackendContext()> context;
    // Whom a refusal is worded for.
    std::function<Wording()> wording;
    // The domains no product may take, nor any name under them: the
    // service's hosting domain and the maker's own.
    std::vector<std::string> reserved;
    std::chrono::milliseconds pollInterval = kDomainPollInterval;
};

// The custom-domain dialog of the open product, as the "customDomain" store.
// Opening it reads the product's domain; while the domain awaits its records
// and the dialog stays open, it is read again every poll interval on the
// clock. Closing the dialog, changing the domain or another product opening
// stops that, and an answer that arrives after it (or after the dialog was
// opened again) is dropped; opening it again reads afresh and polls again.
class CustomDomainWatch {
public:
    CustomDomainWatch(CustomDomainPorts ports, const Clock& clock);
    ~CustomDomainWatch();
    CustomDomainWatch(const CustomDomainWatch&) = delete;
    CustomDomainWatch& operator=(const CustomDomainWatch&) = delete;

    Store<DomainDialogState>& store();

    // Opens the dialog for the open product: without a live address it only
    // says to publish first; otherwise it reads the product's domain (none,
    // or a failed read, leaves it waiting for one). Refused with no product
    // open.
    Status open();
    void close();
    // Attaches the typed domain: one that is not acceptable shows the
    // domain error without a request. Refused unless the dialog waits for a
    // domain and nothing is under way.
    Status connect(const std::string& typed);
    // Reads a pending domain now. Refused unless pending and idle.
    Status refresh();
    // Back to typing a domain: the records and the error go.
    Status change();

    // At the application's end: nothing starts any more and polling ends.
    void stop();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    Subscription follow_;
    std::jthread poller_;
};

}  // namespace lumra::app
