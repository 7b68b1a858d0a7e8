#include "app/product/pictures/marking_texts.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/workspace/unicode_text.h"
#include "resources/picture_texts.h"

namespace lumra::app {
namespace {

using Json = nlohmann::json;

// The marking dialog's texts ("build.annotate") of the interface bundle.
const Json& annotateTexts(std::string_view language) {
    static const auto load = [](std::string_view file) {
        const auto bytes = resources::pictures::embeddedFile(file);
        if (!bytes) throw std::logic_error("interface texts missing: " + std::string(file));
        return Json::parse(*bytes).at("build").at("annotate");
    };
    static const Json turkish = load("tr.json");
    static const Json english = load("en.json");
    return language == "en" ? english : turkish;
}

}  // namespace

std::string markColorName(MarkColor color, std::string_view language) {
    return annotateTexts(language).at("colors").at(std::string(enumName(color))).get<std::string>();
}

std::string markingRequestText(const std::vector<ColorNote>& notes, std::string_view language) {
    if (notes.size() == 1) return trimmed(notes.front().note);
    std::string text = annotateTexts(language).at("multiHeader").get<std::string>();
    for (const auto& [color, note] : notes) text += "\n- " + markColorName(color, language) + ": " + trimmed(note);
    return text;
}

}  // namespace lumra::app
