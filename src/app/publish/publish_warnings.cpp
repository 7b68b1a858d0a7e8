/*
 * Reduces the service's codes to the single warning shown. The order of the table decides which
 * one wins, not the order of the reported codes, and a later verification may replace the choice
 * with DataPath.
 */
#include "app/publish/publish_warnings.h"

#include <algorithm>

namespace lumra::app {

namespace {

// Most important first.
constexpr std::array<std::pair<std::string_view, DeployWarning>, 7> kWarningCodes{{
    {"email_confirm_unverified", DeployWarning::EmailConfirm},
    {"auth_config_failed", DeployWarning::AuthConfig},
    {"admin_bootstrap_failed", DeployWarning::AdminAccess},
    {"edge_functions_failed", DeployWarning::EdgeFunctions},
    {"email_delivery_down", DeployWarning::EmailDown},
    {"email_setup_unverified", DeployWarning::EmailSetup},
    {"publish_checks_incomplete", DeployWarning::PublishChecks},
}};

// Not in the table above, so shownWarning passes over it; only warningAfterVerify reacts to it.
constexpr std::string_view kDataPathBroken = "data_path_broken";

bool hasCode(const std::vector<std::string>& codes, std::string_view code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

std::optional<DeployWarning> shownWarning(const std::vector<std::string>& codes) {
    // For {"email_delivery_down", "auth_config_failed"} this gives AuthConfig, which stands
    // earlier in the table.
    for (const auto& [code, warning] : kWarningCodes)
        if (hasCode(codes, code)) return warning;
    return std::nullopt;
}

std::optional<DeployWarning> warningAfterVerify(std::optional<DeployWarning> current,
                                                const std::vector<std::string>& verifyCodes) {
    if (!hasCode(verifyCodes, kDataPathBroken)) return current;
    // EmailConfirm, AuthConfig, AdminAccess and EmailSetup are kept.
    const bool outranked = !current || *current == DeployWarning::EmailDown ||
                           *current == DeployWarning::PublishChecks || *current == DeployWarning::EdgeFunctions;
    return outranked ? DeployWarning::DataPath : current;
}

}  // namespace lumra::app
