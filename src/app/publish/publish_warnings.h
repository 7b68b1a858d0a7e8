#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/enum_names.h"

namespace lumra::app {

// The one warning the product screen shows after a publish, picked from the
// codes the service (and the edge-function step) reported.
enum class DeployWarning { EmailConfirm, AuthConfig, AdminAccess, EdgeFunctions, EmailDown, EmailSetup, PublishChecks, DataPath };

// The warning of the first known code by importance; none when no code is
// known. Unknown codes are passed over.
std::optional<DeployWarning> shownWarning(const std::vector<std::string>& codes);

// The warning after the background verification answered `verifyCodes`: a
// broken data path outranks no warning and the lesser ones (email delivery
// down, incomplete checks, edge functions), never the sign-in and admin ones.
// Whether the answer still belongs to the shown publish is the caller's check.
std::optional<DeployWarning> warningAfterVerify(std::optional<DeployWarning> current,
                                                const std::vector<std::string>& verifyCodes);

}  // namespace lumra::app

namespace lumra {

template <>
struct EnumNames<app::DeployWarning> {
    static constexpr std::array<std::pair<app::DeployWarning, std::string_view>, 8> table{{
        {app::DeployWarning::EmailConfirm, "emailConfirm"},
        {app::DeployWarning::AuthConfig, "authConfig"},
        {app::DeployWarning::AdminAccess, "adminAccess"},
        {app::DeployWarning::EdgeFunctions, "edgeFunctions"},
        {app::DeployWarning::EmailDown, "emailDown"},
        {app::DeployWarning::EmailSetup, "emailSetup"},
        {app::DeployWarning::PublishChecks, "publishChecks"},
        {app::DeployWarning::DataPath, "dataPath"},
    }};
};

}  // namespace lumra
