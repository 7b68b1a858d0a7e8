#include "app/product/pictures/marking_texts.h"

#include "app/foundation/interface_texts.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

// The colour names and the notes' heading are the marking dialog's own texts.
std::string markColorName(MarkColor color, std::string_view language) {
    return interfaceText(language, "build.annotate.colors." + std::string(enumName(color)));
}

std::string markingRequestText(const std::vector<ColorNote>& notes, std::string_view language) {
    if (notes.size() == 1) return trimmed(notes.front().note);
    std::string text = interfaceText(language, "build.annotate.multiHeader");
    for (const auto& [color, note] : notes) text += "\n- " + markColorName(color, language) + ": " + trimmed(note);
    return text;
}

}  // namespace lumra::app
