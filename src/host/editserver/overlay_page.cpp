/*
 * Builds the edit panel's HTML by filling the placeholders of an embedded template. overlayPage
 * reads the language and the panel identity from the query, picks the matching text table, and
 * then replaces one placeholder after another in its own copy of panel.html. Values are prepared
 * according to where they go: single texts are HTML-escaped, the whole table becomes a script
 * literal, the identity must pass a digit check, and the token goes in as passed.
 */
#include "host/editserver/overlay_page.h"

#include <cctype>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "common/html_text.h"
#include "resources/editpanel.h"

namespace lumra::host {
namespace {

using Json = nlohmann::json;

std::string_view embedded(std::string_view name) {
    auto bytes = resources::editpanel::embeddedFile(name);
    if (!bytes) throw std::logic_error("edit panel resource missing: " + std::string(name));
    return *bytes;
}

// Both tables are parsed on the first call and shared by later ones; a parse error throws, and the
// next call tries again.
const Json& panelTexts(bool english) {
    static const Json turkish = Json::parse(embedded("tr.json"));
    static const Json inEnglish = Json::parse(embedded("en.json"));
    return english ? inEnglish : turkish;
}

// The value of the first `name` parameter of `query`, split at "&".
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
    while (true) {
        const auto end = query.find('&');
        const auto part = query.substr(0, end);
        const auto equals = part.find('=');
        // In "lang=en&s=ab", a search for "s" skips "lang=en" and returns "ab". A bare "s" and
        // "s=" both give an empty value, which differs from none.
        if (part.substr(0, equals) == name)
            return equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
        if (end == std::string_view::npos) return std::nullopt;
        query.remove_prefix(end + 1);
    }
}

bool isPanelIdentity(std::string_view value) {
    if (value.empty() || value.size() > 64) return false;
    for (char c : value)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The texts as a script literal: "<" is escaped so that no text can close
// the script element it sits in.
std::string scriptJson(const Json& texts) {
    std::string out;
    for (char c : texts.dump()) {
        if (c == '<') out += "\\u003c";
        else out += c;
    }
    return out;
}

void replaceAll(std::string& page, std::string_view placeholder, const std::string& value) {
    // The search resumes behind the inserted value, so a value containing its own placeholder
    // cannot loop forever.
    for (auto at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at + value.size()))
        page.replace(at, placeholder.size(), value);
}

}  // namespace

std::string overlayPage(const std::string& token, std::string_view query) {
    const bool english = queryValue(query, "lang") == std::optional<std::string_view>("en");
    const auto sid = queryValue(query, "s");
    const Json& texts = panelTexts(english);
    const auto text = [&](const char* key) { return htmlEscaped(texts.at(key).get<std::string>()); };

    std::string page(embedded("panel.html"));
    replaceAll(page, "__LUMRA_TOKEN__", token);
    // A missing or refused identity leaves an empty string in the page.
    replaceAll(page, "__LUMRA_SID__", sid && isPanelIdentity(*sid) ? std::string(*sid) : std::string());
    replaceAll(page, "__T_JSON__", scriptJson(texts));
    replaceAll(page, "__T_TITLE__", text("title"));
    replaceAll(page, "__T_START__", text("start"));
    replaceAll(page, "__T_HINT__", text("hint"));
    replaceAll(page, "__T_GENERAL_PH__", text("generalPh"));
    replaceAll(page, "__T_SEND__", text("send"));
    return page;
}

}  // namespace lumra::host
