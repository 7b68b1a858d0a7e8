/*
 * Composes the texts around a change: a short headline, a request from an investor's concern, the
 * specification with the change added, and the spending cap notice. The first works on the given
 * text alone; the others draw their wording from language files.
 */
#include "app/product/changes/change_texts.h"

#include <cstdio>

#include "app/foundation/interface_texts.h"
#include "app/prompts/prompt_texts.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

std::string changeText(std::string_view language, const char* name) {
    return promptData(language, "change_texts.json").at(name).get<std::string>();
}

}  // namespace

std::string reportHeadline(std::string_view text) {
    const std::u32string points = codePoints(collapsedWhiteSpace(text));
    if (points.size() <= kReportHeadlineLength) return utf8Of(points);
    std::u32string_view cut = std::u32string_view(points).substr(0, kReportHeadlineLength);
    const auto space = cut.rfind(U' ');
    // Cuts at a word's end only if more than 60 percent remains: were the limit 100, a space at 61
    // would be used, one at 60 not. The ellipsis comes on top of the limit.
    if (space != std::u32string_view::npos && space * 10 > kReportHeadlineLength * 6) cut = cut.substr(0, space);
    return utf8Of(cut) + "…";
}

std::string investorConcernRequest(std::string_view title, std::string_view detail, std::string_view language) {
    return fillTemplate(changeText(language, "investorConcern"),
                        {{"title", std::string(title)}, {"detail", std::string(detail)}});
}

// With `healFlow` set, the bullet names that flow and `request` is ignored.
std::string specWithChange(std::string_view previousSpec, std::string_view request,
                           const std::optional<std::string>& healFlow, std::string_view language) {
    const std::string bullet =
        healFlow ? fillTemplate(changeText(language, "specAutoFix"), {{"flow", *healFlow}}) : trimmed(request);
    std::string spec(previousSpec);
    while (!spec.empty() && (spec.back() == '\n' || spec.back() == '\r')) spec.pop_back();
    // Trailing line breaks are gone by now, so exactly one blank line separates the heading; an
    // empty specification starts with it.
    if (!spec.empty()) spec += "\n\n";
    spec += changeText(language, "specChangeHeading");
    spec += "\n- ";
    spec += bullet;
    return spec;
}

std::string spendingCapReached(double limitUsd, std::string_view language) {
    char limit[32];
    // Two decimals at all times: 12.5 becomes "12.50".
    std::snprintf(limit, sizeof limit, "%.2f", limitUsd);
    return interfaceText(language, "build.heal.capReached", {{"cap", limit}});
}

}  // namespace lumra::app
