#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The address name (slug) a product is published under, as the desktop
// suggests and filters it; the service makes the final decision.

// 3 to 63 of a-z, 0-9 and "-", starting and ending with a letter or digit,
// without "--" and not one of the names the service keeps for itself.
bool isValidSlug(std::string_view slug);

// A name of at most 40 characters made from any text: accents dropped
// ("Çiçekçi" → "cicekci"), lower case, every run of other characters one "-",
// no "-" at either end; "app" when nothing is left.
std::string slugFromText(std::string_view text);

// The address suggested for a product: from the <title> of its built
// index.html (the part before a separator such as "—" or "|"), else from the
// idea; "" when neither gives a valid name other than "app".
std::string suggestSlug(std::string_view distIndexHtml, std::string_view idea);

// What the address input keeps of typed text: lower case, only a-z, 0-9 and
// "-", at most 63 characters.
std::string filterSlugInput(std::string_view typed);

}  // namespace lumra::app
