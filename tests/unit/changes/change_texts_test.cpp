/*
 * Compares the texts built for product changes with their exact expected wording: a report's
 * headline, a request made from an investor concern, and a specification extended by a change
 * section.
 */
#include "app/product/changes/change_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumra::test {
namespace {

std::string repeated(const std::string& word, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += word;
    return text;
}

TEST(ChangeTexts, ReportHeadlineCollapsesAndCutsByCharacters) {
    const std::string words = repeated("abcdefghi ", 13);  // 130 characters, a space every tenth
    struct Case {
        const char* name;
        std::string text;
        std::string headline;
    };
    // The limit is 120 characters, not counting the ellipsis. In the repeated words the last space
    // within it is character 120, so 119 characters remain: 11 times 10 plus 9. A space at
    // character 51 is too early to cut at, and the text runs on to 50 + 1 + 69 = 120.
    const std::vector<Case> cases{
        {"white space collapsed", "  The\tcart\n\n is   empty ", "The cart is empty"},
        {"exactly the limit", std::string(120, 'a'), std::string(120, 'a')},
        {"cut at the last space", words, repeated("abcdefghi ", 11) + "abcdefghi…"},
        {"no space to cut at", std::string(130, 'a'), std::string(120, 'a') + "…"},
        {"a space too early is ignored", std::string(50, 'a') + " " + std::string(100, 'b'),
         std::string(50, 'a') + " " + std::string(69, 'b') + "…"},
        {"characters, not bytes", repeated("ş", 121), repeated("ş", 120) + "…"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::reportHeadline(c.text), c.headline) << c.name;
}

TEST(ChangeTexts, InvestorConcernInBothLanguages) {
    EXPECT_EQ(app::investorConcernRequest("Churn", "Users leave after a week", "en"),
              "Address this investor concern — Churn: Users leave after a week");
    EXPECT_EQ(app::investorConcernRequest("Kayıp", "Kullanıcılar bir haftada gidiyor", "tr"),
              "Yatırımcı endişesini gider — Kayıp: Kullanıcılar bir haftada gidiyor");
}

TEST(ChangeTexts, SpecGainsAChangeSection) {
    // The request is trimmed, and one blank line precedes the section whether or not the
    // specification ends in a newline.
    EXPECT_EQ(app::specWithChange("# Shop\nSells cakes.\n", " Make the button green ", std::nullopt, "en"),
              "# Shop\nSells cakes.\n\n## Change\n- Make the button green");
    // When a flow is named, a short note about it replaces the request text, which keeps a long
    // repair prompt out of the specification.
    EXPECT_EQ(app::specWithChange("# Dükkan", "uzun bir onarım istemi", std::string("checkout"), "tr"),
              "# Dükkan\n\n## Değişiklik\n- (otomatik düzeltme: \"checkout\" akışındaki bir sorun)");
    EXPECT_EQ(app::specWithChange("", "x", std::string("report"), "en"),
              "## Change\n- (auto-fix: an issue in the \"report\" flow)");
}

}  // namespace
}  // namespace lumra::test
