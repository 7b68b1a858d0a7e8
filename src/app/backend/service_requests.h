#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/backend/backend_context.h"
#include "common/enum_names.h"
#include "common/result.h"

namespace lumra::app {

// The codes these requests fail with when the service names the reason; the
// error texts have a message of their own for each.
inline constexpr std::string_view kFeatureUnavailable = "feature-unavailable";
inline constexpr std::string_view kNoBackend = "no-backend";
inline constexpr std::string_view kBackendNotReady = "backend-not-ready";
inline constexpr std::string_view kStripeKeyInvalid = "stripe-key-invalid";
inline constexpr std::string_view kNotDeployed = "not-deployed";

inline constexpr std::string_view kSecretRefused = "Anahtar kaydedilemedi";
inline constexpr std::string_view kPaymentsRefused = "Ödeme yapılandırılamadı";
inline constexpr std::string_view kAdminLinkRefused = "Yönetici girişi hazırlanamadı";
inline constexpr std::string_view kAdminLinkInvalid = "Yönetici girişi bağlantısı geçersiz";

// The secret values typed by the user below go into the request body only:
// no error text or diagnostic line of these requests carries them, and an
// error text of the service that quotes one shows "***" in its place.

// Stores one secret of the product's functions in its backend, the value
// trimmed. Fails with kFeatureUnavailable (404), kBackendNotReady (409), the
// answer's `error` (or kSecretRefused) and the status, or the transport's
// text.
Status saveFunctionSecret(const BackendContext& context, std::string_view clientId, std::string_view name,
                          std::string_view value);

enum class PaymentCurrency { Usd, Eur, Try };
enum class PaymentInterval { Month, Year };

// A subscription the product charges through the user's own payment account.
struct PaymentsConfig {
    std::string stripeSecret;
    std::string webhookSecret;
    long long amountCents = 0;
    PaymentCurrency currency = PaymentCurrency::Usd;
    PaymentInterval interval = PaymentInterval::Month;
};

// The smallest charge the payment provider accepts.
inline constexpr long long kMinAmountCents = 50;

// The cents of an amount as the user typed it ("9,99" or "9.99"): the whole
// text, blanks around it aside, must be a plain decimal number; it is rounded
// to whole cents, half up. None for anything else and below kMinAmountCents.
std::optional<long long> amountCents(std::string_view typed);

// Sends the payment configuration, both secrets trimmed. Fails with
// kNoBackend (404), kBackendNotReady (409), kStripeKeyInvalid (the answer's
// `code` says so, or a 502 whose `error` speaks of the key), the answer's
// `error` (or kPaymentsRefused) and the status, or the transport's text.
Status configurePayments(const BackendContext& context, std::string_view clientId, const PaymentsConfig& config);

// The webhook address the user registers with the payment provider: it names
// the product by the first label of its live host. None when `liveUrl` has no
// host.
std::optional<std::string> stripeWebhookAddress(const CloudService& cloud, std::string_view liveUrl);

// The running preview on its loopback port, or the published product.
struct AdminPreview {
    int port = 0;
};
struct AdminLive {};
using AdminTarget = std::variant<AdminPreview, AdminLive>;

// The development server's port when the preview address names none.
inline constexpr int kDefaultPreviewPort = 5173;

// The explicit port of `previewAddress` ("http://localhost:5174/" gives
// 5174), else kDefaultPreviewPort.
int previewPort(std::string_view previewAddress);

// A link that opens the product's admin panel already signed in. Fails with
// kNoBackend (404), kNotDeployed or kBackendNotReady (409), the answer's
// `error` (or kAdminLinkRefused) and the status, the transport's text, or
// kAdminLinkInvalid when the answer's `link` is not an http or https address
// (it is opened in the browser, so nothing else is let through).
Result<std::string> requestAdminLink(const BackendContext& context, std::string_view clientId,
                                     const AdminTarget& target);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::PaymentCurrency> {
    static constexpr std::array<std::pair<app::PaymentCurrency, std::string_view>, 3> table{{
        {app::PaymentCurrency::Usd, "usd"}, {app::PaymentCurrency::Eur, "eur"}, {app::PaymentCurrency::Try, "try"}}};
};

template <>
struct EnumNames<app::PaymentInterval> {
    static constexpr std::array<std::pair<app::PaymentInterval, std::string_view>, 2> table{{
        {app::PaymentInterval::Month, "month"}, {app::PaymentInterval::Year, "year"}}};
};

}  // namespace lumra
