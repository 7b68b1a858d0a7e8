/*
 * Finds embedded prompt files by language and name, parses the JSON ones on first use and fills
 * placeholders in the texts. promptData reads through promptText, so both use the same key and
 * fail alike on a file that is not embedded. Faults in the texts or in the values passed for them
 * surface as logic_error.
 */
#include "app/prompts/prompt_texts.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "resources/prompts.h"

namespace lumra::app {

namespace {

constexpr std::string_view kOpen = "{{";
constexpr std::string_view kClose = "}}";

// The language is normalised first, so "tr" and an unknown "de" both lead to "tr/catalogue.json"
// and share one parsed document.
std::string fileKey(std::string_view language, std::string_view name) {
    std::string key(promptLanguage(language));
    key += '/';
    key += name;
    return key;
}

}  // namespace

std::string_view promptLanguage(std::string_view language) { return language == "en" ? "en" : "tr"; }

std::string_view promptText(std::string_view language, std::string_view name) {
    const std::string key = fileKey(language, name);
    const auto bytes = resources::prompts::embeddedFile(key);
    if (!bytes) throw std::logic_error("prompt text " + key + " is not embedded");
    std::string_view text = *bytes;
    // Only one line break is cut: "a\n\n" becomes "a\n".
    if (text.ends_with('\n')) text.remove_suffix(1);
    return text;
}

const nlohmann::json& promptData(std::string_view language, std::string_view name) {
    // Parsed once; the documents live as long as the program.
    static std::mutex mutex;
    // Elements of an unordered_map keep their address when it grows, so the references handed out
    // stay valid after the lock is released and other documents are added.
    static std::unordered_map<std::string, nlohmann::json> parsed;
    const std::string key = fileKey(language, name);
    const std::lock_guard lock(mutex);
    auto found = parsed.find(key);
    if (found == parsed.end()) {
        // With exceptions switched off, bad JSON comes back as a discarded value, and the error
        // thrown for it can name the file. Nothing is stored then, so the next call parses again.
        auto document = nlohmann::json::parse(promptText(language, name), nullptr, false);
        if (document.is_discarded()) throw std::logic_error("prompt data " + key + " is not valid JSON");
        found = parsed.emplace(key, std::move(document)).first;
    }
    return found->second;
}

std::vector<std::string> templatePlaceholders(std::string_view text) {
    std::vector<std::string> names;
    for (auto open = text.find(kOpen); open != std::string_view::npos; open = text.find(kOpen, open + 1)) {
        const auto close = text.find(kClose, open + kOpen.size());
        if (close == std::string_view::npos) break;
        std::string name(text.substr(open + kOpen.size(), close - open - kOpen.size()));
        // Each name is listed once: "{{a}} {{b}} {{a}}" gives a and b. fillTemplate relies on this
        // when it compares the count with its map of values.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

std::string fillTemplate(std::string_view text, const TemplateValues& values) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (true) {
        const auto open = text.find(kOpen, at);
        // Without an opening mark `close` takes the same npos, so one test ends the loop in both
        // cases. An opening mark that is never closed stays in the output as plain text.
        const auto close = open == std::string_view::npos ? open : text.find(kClose, open + kOpen.size());
        if (close == std::string_view::npos) break;
        const auto name = text.substr(open + kOpen.size(), close - open - kOpen.size());
        const auto value = values.find(name);
        if (value == values.end()) throw std::logic_error("no value for the placeholder {{" + std::string(name) + "}}");
        out.append(text.substr(at, open - at));
        out.append(value->second);
        // The search goes on in the template behind the closing mark and never looks at `out`,
        // which is what keeps inserted values from being expanded.
        at = close + kClose.size();
    }
    out.append(text.substr(at));
    // A missing value has already thrown in the loop, so a different count here points to a
    // surplus value. The names are counted in the template, not in the output, where an inserted
    // value could hold braces of its own.
    if (templatePlaceholders(text).size() != values.size())
        throw std::logic_error("a value was given for a placeholder the text does not have");
    return out;
}

}  // namespace lumra::app
