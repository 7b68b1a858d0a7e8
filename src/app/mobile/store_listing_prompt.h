#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The agent's instructions for the Play Store listing, in `language` ("en"
// or Turkish): a read-only look at the product, then marketing copy under
// exactly three headings (app name, short and full description, each with its
// length limit), in the product's language, as one Markdown document.
std::string storeListingPrompt(std::string_view language);

}  // namespace lumra::app
