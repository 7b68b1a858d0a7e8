/*
 * Turns embedded JSON bundles into lookup tables of failure texts and hands out the table for a
 * language. A request goes from errorTexts through embeddedTexts to parseErrorTexts, which checks
 * and copies each section with textSection. Malformed bundles and unknown message names end in
 * std::logic_error, not in a fallback text.
 */
#include "app/product/errors/error_texts.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "resources/errors.h"

namespace lumra::app {
namespace {

std::map<std::string, std::string, std::less<>> textSection(const nlohmann::json& bundle, const char* section) {
    const auto found = bundle.find(section);
    if (found == bundle.end() || !found->is_object()) {
        throw std::logic_error(std::string("error texts: the section \"") + section + "\" is missing");
    }
    std::map<std::string, std::string, std::less<>> texts;
    for (const auto& [name, text] : found->items()) {
        // The type is tested first because get_ref throws the library's own type error on a value
        // that is not a string.
        if (!text.is_string() || text.get_ref<const std::string&>().empty()) {
            throw std::logic_error("error texts: \"" + name + "\" in \"" + section + "\" is not a text");
        }
        texts.emplace(name, text.get<std::string>());
    }
    return texts;
}

ErrorTexts embeddedTexts(std::string_view file) {
    const auto bytes = resources::errors::embeddedFile(file);
    if (!bytes) throw std::logic_error("error texts: " + std::string(file) + " is not embedded");
    return parseErrorTexts(*bytes);
}

}  // namespace

const std::string& ErrorTexts::message(std::string_view name) const {
    const auto found = messages.find(name);
    if (found == messages.end()) throw std::logic_error("error texts: no message \"" + std::string(name) + "\"");
    return found->second;
}

ErrorTexts parseErrorTexts(std::string_view json) {
    const auto bundle = nlohmann::json::parse(json, nullptr, false);
    if (bundle.is_discarded() || !bundle.is_object()) throw std::logic_error("error texts: not a JSON object");
    return {textSection(bundle, "messages"), textSection(bundle, "codes")};
}

const ErrorTexts& errorTexts(std::string_view language) {
    // Parsed once, on first use; they live as long as the program.
    static const ErrorTexts turkish = embeddedTexts("tr.json");
    // Both bundles load on the first call whatever the language, so a malformed en.json makes a
    // request for "tr" throw too.
    static const ErrorTexts english = embeddedTexts("en.json");
    return language == "en" ? english : turkish;
}

}  // namespace lumra::app
