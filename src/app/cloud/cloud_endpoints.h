#pragma once

#include <string>
#include <string_view>

// Every address of the cloud service this program reaches, relative to the
// service's base address. API paths begin with "/api/"; the others are pages
// opened in the system browser.
namespace lumra::app::endpoints {

// Session and account plumbing.
inline constexpr std::string_view kConfig = "/api/config";
inline constexpr std::string_view kTelemetryLoop = "/api/telemetry/loop";
inline constexpr std::string_view kBackendDelete = "/api/backend/delete";

// Build decisions approved from the phone.
inline constexpr std::string_view kDecisions = "/api/decisions";
inline std::string decision(std::string_view encodedClientId) {
    return std::string(kDecisions) + "/" + std::string(encodedClientId);
}

// Phone notes for change requests.
inline constexpr std::string_view kMessages = "/api/messages";

// Checkup, health and self-heal.
inline constexpr std::string_view kBackendCheckup = "/api/backend/checkup";
inline constexpr std::string_view kBackendMetrics = "/api/backend/metrics";
inline constexpr std::string_view kBackendHealth = "/api/backend/health";
inline constexpr std::string_view kSelfHealNotify = "/api/self-heal/notify";

// Backend provisioning.
inline constexpr std::string_view kBackendProvision = "/api/backend/provision";
inline constexpr std::string_view kBackendSchemaStatus = "/api/backend/schema-status";
inline constexpr std::string_view kBackendMigrate = "/api/backend/migrate";
inline constexpr std::string_view kBackendHeartbeat = "/api/backend/heartbeat";

// Publishing and hosting.
inline constexpr std::string_view kDeployCheck = "/api/deploy/check";
inline constexpr std::string_view kDeploy = "/api/deploy";
inline constexpr std::string_view kDeployVerify = "/api/deploy/verify";
inline constexpr std::string_view kHostingStatus = "/api/billing/hosting-status";

// Export, GitHub and custom domains.
inline constexpr std::string_view kBackendExport = "/api/backend/export";
inline constexpr std::string_view kBackendCustomDomain = "/api/backend/custom-domain";

// Edge functions, secrets, payments and admin access.
inline constexpr std::string_view kBackendDeployFunctions = "/api/backend/deploy-functions";
inline constexpr std::string_view kBackendFunctionSecrets = "/api/backend/function-secrets";
inline constexpr std::string_view kBackendPaymentsConfig = "/api/backend/payments-config";
inline constexpr std::string_view kBackendAdminLink = "/api/backend/admin-link";
// The payment provider's webhook address shown to the user; `slug` is
// URL-encoded by the caller.
inline std::string stripeWebhook(std::string_view encodedSlug) {
    return "/api/app/stripe-webhook?slug=" + std::string(encodedSlug);
}

// Investor and expert network.
inline constexpr std::string_view kInvestorGrants = "/api/investor/grants";
inline constexpr std::string_view kProfile = "/api/profile";
inline constexpr std::string_view kTalentBrowse = "/api/talent/browse";
inline constexpr std::string_view kTalentMatch = "/api/talent/match";
inline constexpr std::string_view kTalentConnect = "/api/talent/connect";
inline constexpr std::string_view kDiscover = "/api/discover";
inline std::string publicProfilePage(std::string_view encodedSlug) { return "/p/" + std::string(encodedSlug); }

// Account.
inline constexpr std::string_view kAccountBalance = "/api/account/balance";
inline constexpr std::string_view kAccountRevoke = "/api/account/revoke";
inline constexpr std::string_view kAccountPage = "/account";

// Registry sync and support.
inline constexpr std::string_view kProjectsSync = "/api/projects/sync";
inline constexpr std::string_view kProjectsAdopt = "/api/projects/adopt";
inline constexpr std::string_view kSupportPage = "/support";

// In the "lumra" mode the service also stands in for the model API under
// this path.
inline constexpr std::string_view kModelApi = "/api";

}  // namespace lumra::app::endpoints
