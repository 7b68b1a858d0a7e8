/*
 * Returns its own copy of the store_listing.txt prompt text for the given language.
 */
#include "app/mobile/store_listing_prompt.h"

#include "app/prompts/prompt_texts.h"

namespace lumra::app {

std::string storeListingPrompt(std::string_view language) {
    return std::string(promptText(language, "store_listing.txt"));
}

}  // namespace lumra::app
