#include "app/pipeline/gates/gate_texts.h"

#include <stdexcept>

#include "resources/gates.h"

namespace lumra::app {

std::string gateText(std::string_view language, std::string_view name) {
    std::string key = language == "en" ? "en/" : "tr/";
    key.append(name);
    const auto file = resources::gates::embeddedFile(key);
    if (!file) throw std::logic_error("gate text " + key + " is not compiled in");
    std::string text(*file);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace lumra::app
