/*
 * Builds the text of a change request from copied image references and the user's placement note,
 * filling one template in the prompt language.
 */
#include "app/product/assets/asset_request.h"

#include "app/prompts/prompt_texts.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

std::string assetRequest(const std::vector<std::string>& references, std::string_view description,
                         std::string_view language) {
    const auto& texts = promptData(language, "change_texts.json");
    std::string list;
    // Only the first reference goes without a separator: "a.png" and "b.png" give "a.png, b.png".
    for (const auto& reference : references) list += (list.empty() ? "" : ", ") + reference;
    std::string placement = trimmed(description);
    if (placement.empty()) placement = texts.at("assetsPlacement").get<std::string>();
    return fillTemplate(texts.at("assetsRequest").get<std::string>(), {{"paths", list}, {"placement", placement}});
}

}  // namespace lumra::app
