/*
 * Brings an address into lower-case form and accepts it only if each part consists of listed
 * characters. Trimming and lower-casing must come before the check, since the character tests know
 * only lower-case letters. The tests compare plain ASCII ranges and so do not depend on the
 * locale.
 */
#include "app/prompts/rules/admin_email.h"

#include <algorithm>

namespace lumra::app {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Quotes, blanks and non-ASCII bytes are outside this set and the domain's, so no accepted address
// holds one.
bool isLocalChar(char c) { return isLower(c) || isDigit(c) || std::string_view("._%+-").find(c) != std::string_view::npos; }
bool isDomainChar(char c) { return isLower(c) || isDigit(c) || c == '.' || c == '-'; }

bool hasSimpleEmailForm(std::string_view email) {
    const auto at = email.find('@');
    // An empty local part must be refused here, because all_of answers true for an empty range.
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view local = email.substr(0, at);
    // The split is at the first at sign; a second one lands in the domain, where no test accepts
    // it.
    const std::string_view domain = email.substr(at + 1);
    // The last dot separates the ending: "a.b.co" splits into "a.b" and "co", while "b.c" fails
    // because its ending has one letter.
    const auto dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view name = domain.substr(0, dot);
    const std::string_view tld = domain.substr(dot + 1);
    return std::all_of(local.begin(), local.end(), isLocalChar) &&
           std::all_of(name.begin(), name.end(), isDomainChar) && tld.size() >= 2 &&
           std::all_of(tld.begin(), tld.end(), isLower);
}

}  // namespace

std::string normalizedAdminEmail(std::string_view raw) {
    while (!raw.empty() && isBlank(raw.front())) raw.remove_prefix(1);
    while (!raw.empty() && isBlank(raw.back())) raw.remove_suffix(1);
    std::string email(raw);
    std::transform(email.begin(), email.end(), email.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return hasSimpleEmailForm(email) ? email : std::string();
}

}  // namespace lumra::app
