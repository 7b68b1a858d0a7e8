// The store's cover image: what it shows, and the page it is drawn from.

#include "app/mobile/feature_graphic.h"

#include <gtest/gtest.h>

namespace lumra::test {
namespace {

using app::FeatureGraphicLook;
using nlohmann::json;

TEST(FeatureGraphicLook, NameAndColoursFromTheManifest) {
    struct Case {
        const char* name;
        std::optional<json> manifest;
        FeatureGraphicLook expected;
    };
    const std::string fifty(50, 'n');
    std::string turkish;
    // In UTF-8 this letter takes two bytes, so the name is 45 characters but 90 bytes. A cut at
    // byte 40 would leave 20 letters instead of the 40 expected.
    for (int i = 0; i < 45; ++i) turkish += "ç";
    std::string turkish40;
    for (int i = 0; i < 40; ++i) turkish40 += "ç";
    // A name of blanks is still a text, so it trims to nothing and gives App even with a
    // short_name beside it; short_name steps in for a name that is a number. Each colour is judged
    // alone: "blue" falls back to the default theme colour while the valid background is kept.
    // Accepted colours stay as written, capitals included.
    const std::vector<Case> cases{
        {"no manifest", std::nullopt, {"App", "#2347b8", "#0b1220"}},
        {"50 characters are cut to 40", json{{"name", fifty}}, {std::string(40, 'n'), "#2347b8", "#0b1220"}},
        {"characters, not bytes", json{{"name", turkish}}, {turkish40, "#2347b8", "#0b1220"}},
        {"trimmed; empty gives App", json{{"name", "   "}, {"short_name", "Shop"}}, {"App", "#2347b8", "#0b1220"}},
        {"short_name when name is not a text", json{{"name", 12}, {"short_name", "  Shop "}},
         {"Shop", "#2347b8", "#0b1220"}},
        {"hex colours in all four forms",
         json{{"name", "A"}, {"theme_color", "#AbC"}, {"background_color", "#11223344"}}, {"A", "#AbC", "#11223344"}},
        {"a colour name is refused", json{{"name", "A"}, {"theme_color", "blue"}, {"background_color", "#123456"}},
         {"A", "#2347b8", "#123456"}},
        {"markup or a wrong length is refused",
         json{{"name", "A"}, {"theme_color", "#fff);}</style><script>x()</script>"}, {"background_color", "#12345"}},
         {"A", "#2347b8", "#0b1220"}},
    };
    for (const auto& c : cases) EXPECT_EQ(app::featureGraphicLook(c.manifest), c.expected) << c.name;
}

TEST(FeatureGraphicPage, NameEscapedColoursInTheGradient) {
    const auto page = app::featureGraphicPage({R"(<b>"Tom's" & co</b>)", "#abcdef", "#010203"});
    EXPECT_NE(page.find("&lt;b&gt;&quot;Tom&#39;s&quot; &amp; co&lt;/b&gt;"), std::string::npos) << page;
    // Finding the escaped name does not rule out a second, raw copy elsewhere in the page.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    // The gradient runs from the background colour, the look's third field, to the theme colour,
    // its second.
    EXPECT_NE(page.find("linear-gradient(135deg,#010203,#abcdef)"), std::string::npos) << page;
}

}  // namespace
}  // namespace lumra::test
