/*
 * Turns a reference address into a description that a build prompt can quote. The address is
 * checked first, then a separate agent run reads the page, and its answer is filtered and
 * shortened. Framing that answer for the build prompt is a separate step, left to the caller, and
 * this is where quote runs that could end the frame are replaced.
 */
#include "app/prompts/web_reference.h"

#include <algorithm>
#include <array>

#include "app/prompts/prompt_texts.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::size_t kExtractionLength = 3500;
constexpr std::array<std::string_view, 2> kLanguages{"tr", "en"};

// Only `text` is lower-cased, and only its ASCII letters, so `prefix` must be given in lower case.
bool startsWithCaseless(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b);
           });
}

bool saysUnreachable(std::string_view answer) {
    const std::string lower = lowerCased(answer);
    // Tries the markers of both languages, since the answer may not be in the language of the
    // prompt. A marker counts wherever it stands in the answer.
    return std::any_of(kLanguages.begin(), kLanguages.end(), [&](std::string_view language) {
        const std::string marker = lowerCased(promptData(language, "labels.json").at("unreachable").get<std::string>());
        return lower.find(marker) != std::string::npos;
    });
}

// The extraction sits between two lines of three double quotes; a run of
// quotes inside it must not close that frame early and let page text pose
// as the prompt's own words.
std::string withoutFrameQuotes(std::string text) {
    // Each pass turns three double quotes into two single ones, so five in a row become two single
    // and two double quotes. No run of three is left, and the loop ends because the replacement
    // holds no double quote.
    for (auto at = text.find("\"\"\""); at != std::string::npos; at = text.find("\"\"\"", at))
        text.replace(at, 3, "''");
    return text;
}

}  // namespace

bool isWebReferenceUrl(std::string_view url) {
    std::string_view rest;
    if (startsWithCaseless(url, "https://"))
        rest = url.substr(8);
    else if (startsWithCaseless(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    const std::u32string points = codePoints(rest);
    return !points.empty() && std::none_of(points.begin(), points.end(), isWhiteSpace);
}

std::string webReferencePrompt(std::string_view url, std::string_view language) {
    return fillTemplate(promptText(language, "web_reference_extraction.txt"), {{"url", std::string(url)}});
}

std::optional<std::string> webReferenceExtraction(const RunResult& run) {
    if (!run.ok) return std::nullopt;
    const std::string answer = trimmed(run.text);
    // Looks for the marker in the full answer, before the cut could remove it.
    if (answer.empty() || saysUnreachable(answer)) return std::nullopt;
    return firstCodePoints(answer, kExtractionLength);
}

std::string extractWebReference(AgentRunner& runner, std::string_view url, const std::string& folder,
                                std::string_view language, std::stop_token stop) {
    // Must come before the prompt is built, as the address goes into it as given.
    if (!isWebReferenceUrl(url)) return {};
    auto options = runOptionsFor(RunKind::WebReference, webReferencePrompt(url, language), folder);
    options.stop = std::move(stop);
    const RunResult run = runner.runOnce(options);
    // A failed, empty or unreachable result becomes an empty string here, so callers cannot tell
    // these cases apart.
    return webReferenceExtraction(run).value_or(std::string());
}

std::string webReferenceSection(std::string_view extraction, std::string_view language) {
    return fillTemplate(promptText(language, "web_reference.txt"),
                        {{"extraction", withoutFrameQuotes(std::string(extraction))}});
}

}  // namespace lumra::app
