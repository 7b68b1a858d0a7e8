/*
 * Checks that appendJsonString and jsonText write JSON that a parser reads back, including control
 * characters, an embedded NUL and text that is not valid UTF-8.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/json_text.h"

namespace lumra {

TEST(JsonText, QuotedStringsParseBackToTheSameText) {
    const std::string cases[] = {"", "plain", "say \"hi\"", "back\\slash", "tab\tnew\nline\r", std::string("nul\0x", 5),
                                 "\x01\x1f", "Güvenlik ✓ 🚀", "</script>"};
    for (const auto& text : cases) {
        std::string out;
        appendJsonString(out, text);
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), text) << out;
    }
}

TEST(JsonText, DamagedUtf8BecomesReplacementCharactersInsteadOfFailing) {
    const nlohmann::json value = {{"path", "/home/ay\xfe\xff"}, {"lines", {"ok", "cut \xe2\x82"}}, {"ok", "ğ"}};
    // Shows why jsonText is needed: a plain dump throws on the damaged bytes. \xfe and \xff become
    // one replacement each, while the cut-off pair \xe2\x82 becomes a single one.
    EXPECT_THROW((void)value.dump(), nlohmann::json::type_error);
    const auto parsed = nlohmann::json::parse(jsonText(value));
    EXPECT_EQ(parsed["path"], "/home/ay\uFFFD\uFFFD");
    EXPECT_EQ(parsed["lines"][1], "cut \uFFFD");
    EXPECT_EQ(parsed["ok"], "ğ");
}

}  // namespace lumra
