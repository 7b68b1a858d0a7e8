#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace lumra::app {

// Prompt texts are data: one set of files per language, compiled in. C++
// only picks a text and fills its {{name}} placeholders.

// The language whose texts a prompt uses: "en" for English, Turkish (the
// default) for anything else.
std::string_view promptLanguage(std::string_view language);

// The text file `name` (for example "specification.txt") in `language`,
// without its final line break. Every file exists in both languages, so a
// missing one is a fault of the build, not of the input.
std::string_view promptText(std::string_view language, std::string_view name);

// The JSON file `name` (for example "catalogue.json") in `language`.
const nlohmann::json& promptData(std::string_view language, std::string_view name);

using TemplateValues = std::map<std::string, std::string, std::less<>>;

// `text` with every {{name}} replaced by its value, in one pass: a value that
// itself holds "{{...}}" (an idea, a web page) is never expanded again. Every
// placeholder must have a value and every value a placeholder, so a text
// that drifts from its code fails at once instead of leaking "{{...}}" into
// an agent's prompt.
std::string fillTemplate(std::string_view text, const TemplateValues& values);

// The placeholder names of `text`, in order of first appearance.
std::vector<std::string> templatePlaceholders(std::string_view text);

}  // namespace lumra::app
