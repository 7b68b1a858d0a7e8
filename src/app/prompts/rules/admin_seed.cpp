/*
 * Turns an admin address into one insert statement; an address that normalisation empties gives
 * none, and a conflicting row is left as it is.
 */
#include "app/prompts/rules/admin_seed.h"

#include "app/prompts/rules/admin_email.h"
#include "app/prompts/rules/sql_literal.h"

namespace lumra::app {

std::optional<std::string> adminSeedStatement(std::string_view adminEmail) {
    const std::string email = normalizedAdminEmail(adminEmail);
    if (email.empty()) return std::nullopt;
    return "insert into admin_emails (email) values (" + sqlStringLiteral(email) + ") on conflict do nothing;";
}

}  // namespace lumra::app
