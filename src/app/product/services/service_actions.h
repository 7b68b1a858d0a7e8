#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/backend/backend_context.h"
#include "app/backend/service_requests.h"
#include "app/cloud/session_data.h"
#include "app/pipeline/pipeline_state.h"
#include "app/workspace/project_registry.h"
#include "common/enum_names.h"
#include "common/result.h"

namespace lumra::app {

// Whom a failure is worded for: the interface language ("tr" or "en") and how
// the user signs in.
struct Wording {
    std::string language;
    AuthMode mode = AuthMode::Local;
};

// The product's live address: the open product's, else its record's. None
// when it was never published.
std::optional<std::string> liveAddressOf(const PipelineState& state, const ProjectRegistry& registry,
                                         std::string_view productId);

struct SavedKeys {
    std::vector<std::string> saved;      // in the order they were sent
    std::optional<std::string> error;    // the first failure, worded for the user
};

// Saves the service keys of the product's functions one after the other, in
// the order given: each value trimmed, a blank one passed over, the first
// failure ending the loop (keys saved before it stay saved). The names saved
// are added to the providedSecrets of the product's record and, while it is
// still the open product, of the pipeline. The values go into the requests'
// bodies and nowhere else: no store, record, log line or error text.
SavedKeys saveServiceKeys(const BackendContext& context, ProjectRegistry& registry, PipelineStore& pipeline,
                          std::string_view productId, const std::vector<std::pair<std::string, std::string>>& keys,
                          const Wording& wording);

// The payments dialog as the user filled it in; `amount` as typed.
struct PaymentsForm {
    std::string stripeSecret;
    std::string webhookSecret;
    std::string amount;
    PaymentCurrency currency = PaymentCurrency::Usd;
    PaymentInterval interval = PaymentInterval::Month;
};

enum class PaymentsOutcome { Enabled, InvalidAmount, Failed };

struct PaymentsAnswer {
    PaymentsOutcome outcome = PaymentsOutcome::Failed;
    std::optional<std::string> error;  // set when Failed, worded for the user
};

// Sets up the product's subscription payments. An amount that is no valid
// charge sends nothing and answers InvalidAmount.
PaymentsAnswer enablePayments(const BackendContext& context, std::string_view productId, const PaymentsForm& form,
                              const Wording& wording);

// Where the admin panel opens: the running preview on its port, else the
// published product; none when the product neither runs nor is live.
std::optional<AdminTarget> adminTargetOf(const PipelineState& state, const std::optional<std::string>& liveAddress);

enum class AdminOutcome { Opened, NeedRun, Failed };

struct AdminAnswer {
    AdminOutcome outcome = AdminOutcome::Failed;
    std::optional<std::string> error;  // set when Failed, worded for the user
};

// Opens an address in the browser.
using BrowserOpener = std::function<Status(const std::string& url)>;

// Asks the service for a signed-in link to the open product's admin panel
// (see adminTargetOf) and opens it with `open`.
AdminAnswer openAdminPanel(const BackendContext& context, const ProjectRegistry& registry, const PipelineState& state,
                           const BrowserOpener& open, const Wording& wording);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::AdminOutcome> {
    static constexpr std::array<std::pair<app::AdminOutcome, std::string_view>, 3> table{{
        {app::AdminOutcome::Opened, "opened"}, {app::AdminOutcome::NeedRun, "needRun"},
        {app::AdminOutcome::Failed, "failed"}}};
};

}  // namespace lumra
