/*
 * Looks up interface texts in two embedded JSON bundles and fills in their placeholders. The
 * bundles are parsed on first use and then shared read-only by later calls.
 */
#include "app/foundation/interface_texts.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "resources/i18n.h"

namespace lumra::app {
namespace {

using Json = nlohmann::json;

// Any locale other than "en" gets the Turkish bundle. Both are loaded whichever is asked for; a
// missing file or malformed JSON throws, and the next call tries that bundle again.
const Json& bundle(std::string_view locale) {
    static const auto load = [](std::string_view file) {
        const auto bytes = resources::i18n::embeddedFile(file);
        if (!bytes) throw std::logic_error("interface texts missing: " + std::string(file));
        return Json::parse(*bytes);
    };
    static const Json turkish = load("tr.json");
    static const Json english = load("en.json");
    return locale == "en" ? english : turkish;
}

// "a.b" steps into member "a" and then takes "b". A path that ends at an object, or that goes on
// past a text, gives none.
std::optional<std::string> lookup(const Json& texts, std::string_view key) {
    const Json* node = &texts;
    while (true) {
        const auto dot = key.find('.');
        if (!node->is_object()) return std::nullopt;
        const auto member = node->find(key.substr(0, dot));
        if (member == node->end()) return std::nullopt;
        node = &*member;
        if (dot == std::string_view::npos) break;
        key.remove_prefix(dot + 1);
    }
    return node->is_string() ? std::optional(node->get<std::string>()) : std::nullopt;
}

}  // namespace

std::string interfaceText(std::string_view locale, std::string_view key,
                          const std::map<std::string, std::string>& values) {
    std::string text = lookup(bundle(locale), key).value_or(lookup(bundle("tr"), key).value_or(std::string(key)));
    for (const auto& [name, value] : values) {
        const std::string placeholder = "{{" + name + "}}";
        // The search resumes behind the inserted value, so a value that contains its own
        // placeholder cannot make this loop endless.
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
            text.replace(at, placeholder.size(), value);
    }
    return text;
}

}  // namespace lumra::app
