/*
 * Turns the language's catalogue.json into typed lists and finished sentences. Keys, categories
 * and order are fixed in code, while titles, descriptions, limits and templates come from the
 * document that promptData parses once and keeps. A key the document lacks throws from at()
 * instead of giving an empty text. architectureSentence is built on capabilities and
 * architectureLimits, so it names the same items in the same order.
 */
#include "app/prompts/catalogue.h"

#include <algorithm>

#include "app/prompts/prompt_texts.h"

namespace lumra::app {

namespace {

// Key and category of each capability, in display order; the titles and
// descriptions are texts of each language.
struct CapabilityKind {
    std::string_view key;
    std::string_view category;
};
// A new row needs a title and a description under its key in both languages, and the array size
// must grow with it. A size larger than the rows would leave an empty key, and its lookup throws.
constexpr std::array<CapabilityKind, 11> kCapabilityKinds{{
    {"build", "build"},
    {"maintain", "build"},
    {"data", "data"},
    {"auth", "auth"},
    {"payments", "payments"},
    {"files", "files"},
    {"multiplayer", "multiplayer"},
    {"publish", "publish"},
    {"domain", "domain"},
    {"reliability", "reliability"},
    {"package", "package"},
}};

const nlohmann::json& catalogue(std::string_view language) { return promptData(language, "catalogue.json"); }

// The separator goes in only once the text holds something, so a leading empty part adds none.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

}  // namespace

std::vector<Capability> capabilities(std::string_view language) {
    const auto& texts = catalogue(language).at("capabilities");
    std::vector<Capability> list;
    for (const auto& kind : kCapabilityKinds) {
        const auto& text = texts.at(std::string(kind.key));
        list.push_back({std::string(kind.key), std::string(kind.category), text.at("title").get<std::string>(),
                        text.at("description").get<std::string>()});
    }
    return list;
}

std::vector<std::string> architectureLimits(std::string_view language) {
    return catalogue(language).at("limits").get<std::vector<std::string>>();
}

std::string architectureSentence(std::string_view language) {
    std::vector<std::string> titles;
    for (const auto& capability : capabilities(language)) titles.push_back(capability.title);
    // fillTemplate throws unless the sentence holds exactly these two placeholders.
    return fillTemplate(
        catalogue(language).at("architecture").get<std::string>(),
        {{"capabilities", joined(titles, "; ")}, {"limits", joined(architectureLimits(language), "; ")}});
}

std::string projectTypeIntent(std::string_view language, ProjectType projectType) {
    return catalogue(language).at("projectTypes").at(std::string(enumName(projectType))).get<std::string>();
}

std::string_view archetypeOf(std::string_view value) {
    const auto found = std::find(kArchetypes.begin(), kArchetypes.end(), value);
    // The answer views the constant table or a literal, not `value`, so it stays valid after the
    // argument is gone.
    return found == kArchetypes.end() ? std::string_view("other") : *found;
}

}  // namespace lumra::app
