/*
 * Turns the agent's raw reply into an answer fit to show, or into nothing. The reply passes
 * through a narrowing chain: the outermost braces are cut out, parsed as JSON, two string members
 * are read, and the text is tested for length and against a list of patterns for technical
 * content. Failing any of these gives none, except for the next step, which falls back to its
 * default.
 */
#include "app/product/assistant/answer_check.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/workspace/unicode_text.h"
#include "common/js_regex.h"

namespace lumra::app {

namespace {

// What gives an answer away as technical: fenced or indented code, markup,
// a statement's end, shell commands, code words, paths, file names and the
// jargon of the product's insides.
const std::vector<JsRegex>& technicalPatterns() {
    // Compiled once, on the first call, and shared from then on. A pattern that does not compile
    // throws, since the list is fixed in the code and no reply can cause it.
    static const std::vector<JsRegex> patterns = [] {
        const std::pair<const char*, const char*> sources[] = {
            {"```|~~~", ""},
            {"^ {4,}\\S", "m"},
            {"<\\/?[a-z][\\w-]*(\\s|>|\\/)", "i"},
            {"[;{}]\\s*$", "m"},
            {"\\b(rm|sudo|chmod|curl|wget|npm|npx|git|cd|mkdir)\\s+-{0,2}\\S", "i"},
            {"\\bfunction\\b|\\bconst\\b|\\breturn\\b|=>|\\bimport\\b", ""},
            {"\\/[\\w.-]+\\/[\\w.-]+", ""},
            {"\\b[\\w-]+\\.(ts|tsx|js|jsx|json|sql|env|sh)\\b", "i"},
            {"\\b(migration|RLS|SMTP|endpoint|API|supabase|localhost|stack trace|undefined|null)\\b", "i"},
        };
        std::vector<JsRegex> compiled;
        for (const auto& [source, flags] : sources) {
            auto regex = JsRegex::compile(source, flags);
            if (!regex.ok()) throw std::logic_error(regex.error());
            compiled.push_back(std::move(regex).value());
        }
        return compiled;
    }();
    return patterns;
}

// A missing member and one that is not a string both read as empty, so callers need only one test.
std::string trimmedMember(const nlohmann::json& object, const char* name) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string()) return {};
    return trimmed(member->get<std::string>());
}

}  // namespace

std::optional<AssistantAnswer> checkAnswer(std::string_view reply) {
    const auto open = reply.find('{');
    const auto close = reply.rfind('}');
    // A reply such as "} then {" has both braces but no object between them.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which the object test below
    // turns away. Two objects in one reply fail here too, because the span covers both.
    const auto object = nlohmann::json::parse(reply.substr(open, close - open + 1), nullptr, false);
    if (!object.is_object()) return std::nullopt;

    AssistantAnswer answer;
    answer.answer = trimmedMember(object, "answer");
    answer.next = enumFromName<AssistantStep>(trimmedMember(object, "next")).value_or(AssistantStep::None);
    // Counted in code points, not bytes, so letters outside ASCII do not shorten the allowance:
    // 1200 pass, 1201 do not.
    if (answer.answer.empty() || codePoints(answer.answer).size() > kAnswerLimit) return std::nullopt;
    const auto& patterns = technicalPatterns();
    if (std::any_of(patterns.begin(), patterns.end(), [&](const JsRegex& regex) { return regex.test(answer.answer); }))
        return std::nullopt;
    return answer;
}

}  // namespace lumra::app
