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

}  // namespace lumra
