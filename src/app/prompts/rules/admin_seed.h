#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumra::app {

// The migration statement that adds the founder-named admin address to
// admin_emails, or none when the address is missing or not a valid e-mail.
// Only the normalised address enters the statement, as a quoted literal.
std::optional<std::string> adminSeedStatement(std::string_view adminEmail);

}  // namespace lumra::app
