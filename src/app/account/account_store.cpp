#include "app/account/account_store.h"

#include "app/account/balance.h"

namespace lumra::app {

std::string_view accountProblemName(AccountProblem problem) {
    switch (problem) {
        case AccountProblem::None: return "";
        case AccountProblem::KeyRemoveFailed: return "keyRemoveFailed";
        case AccountProblem::TokenRemoveFailed: return "tokenRemoveFailed";
        case AccountProblem::TokenSaveFailed: return "tokenSaveFailed";
    }
    return "";
}

Json toJson(const AccountState& state) {
    const auto& install = state.install;
    return {
        {"balanceMicros", orNull(state.balanceMicros)},
        {"balanceTone", state.balanceMicros ? Json(enumName(balanceTone(*state.balanceMicros))) : Json(nullptr)},
        {"balanceLowForBuild", state.balanceMicros && *state.balanceMicros < kLowBuildBalanceMicros},
        {"balanceLoading", state.balanceLoading},
        {"signInPending", state.signInPending},
        {"problem", state.problem == AccountProblem::None ? Json(nullptr) : Json(accountProblemName(state.problem))},
        {"install",
         {{"running", install.running},
          {"startedAt", orNull(install.startedAt)},
          {"failure", install.failure ? Json(installFailureKindName(*install.failure)) : Json(nullptr)}}},
        {"claudeUpdate",
         state.outdatedClaudeVersion ? Json{{"version", *state.outdatedClaudeVersion}} : Json(nullptr)},
    };
}

}  // namespace lumra::app
