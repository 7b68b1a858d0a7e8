/*
 * Checks that isValidUtf8 accepts only well-formed sequences and that toUtf8Lossy keeps the good
 * text and puts U+FFFD, the bytes EF BF BD, in place of the bad.
 */
#include <gtest/gtest.h>

#include "common/utf8.h"

namespace lumra {

TEST(Utf8, ValidatesWellFormedAndRejectsIllFormedSequences) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"Güvenlik: ürün ışık", true},
        {"\xF0\x9F\x9A\x80 rocket", true},
        {"\xC3", false},              // truncated
        {"\xC0\xAF", false},          // overlong "/"
        {"\xED\xA0\x80", false},      // UTF-16 surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"a\xFF" "b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Utf8, LossyDecodingReplacesEachBadSequenceOnce) {
    EXPECT_EQ(toUtf8Lossy("ok"), "ok");
    // The literals are split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(toUtf8Lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // A truncated three-byte sequence is one replacement, not two.
    EXPECT_EQ(toUtf8Lossy("\xE2\x82" "x"), "\xEF\xBF\xBD" "x");
    EXPECT_EQ(toUtf8Lossy("ş\xC3"), "ş\xEF\xBF\xBD");
}

}  // namespace lumra
