/*
 * Checks that JsRegex reads patterns and flags as JavaScript does while working on UTF-8 text.
 * Most tests are tables run through `expectAll`, which compiles each pattern and searches the text
 * for it. The others cover refused patterns, the byte offsets and groups that `exec` returns,
 * damaged text, and one compiled expression shared by several threads.
 */
#include "common/js_regex.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace lumra {
namespace {

// For patterns that are expected to compile, since it takes the value out of the result either
// way. The refusal test calls JsRegex::compile directly.
JsRegex compiled(std::string_view pattern, std::string_view flags = {}) {
    Result<JsRegex> regex = JsRegex::compile(pattern, flags);
    EXPECT_TRUE(regex.ok()) << pattern << ": " << (regex.ok() ? "" : regex.error());
    return std::move(regex).value();
}

// `matches` tells whether the pattern is found anywhere in the text; a case that must cover the
// whole text carries its own anchors.
struct TestCase {
    const char* pattern;
    const char* flags;
    std::string text;
    bool matches;
};

void expectAll(const std::vector<TestCase>& cases) {
    for (const TestCase& c : cases) {
        EXPECT_EQ(compiled(c.pattern, c.flags).test(c.text), c.matches)
            << "/" << c.pattern << "/" << c.flags << " on \"" << c.text << "\"";
    }
}

TEST(JsRegexTest, WordCharactersAndBoundariesStayAscii) {
    // In "hatalı" the letters on both sides of "ata" are the ASCII "h" and "l", so \B holds at
    // each end.
    expectAll({
        // "ç", "ş", "é" are not word characters, so a boundary sits next to them.
        {"\\bhata\\b", "", "çhata", true},
        {"\\bhata\\b", "", "hataş", true},
        {"\\bmodel\\b", "i", "Modelé bulunamadı", true},
        {"\\bmodel\\b", "", "remodel", false},
        {"\\bmodel\\b", "", "model_x", false},
        {"\\Bata\\B", "", "hatalı", true},
        {"^\\w+$", "", "çay", false},
        {"^\\w+$", "", "cay_9", true},
        {"^\\d$", "", "٣", false},  // an Arabic-Indic digit is no \d
        {"\\W", "", "é", true},
        // With "i" and "u" the long s and the Kelvin sign fold to word letters.
        {"\\w", "iu", "ſ", true},
        {"\\w", "i", "ſ", false},
        {"\\bs", "iu", "ſ", true},
        {"\\W", "iu", "\u212A", false},
    });
}

TEST(JsRegexTest, IgnoreCaseFollowsJavaScriptRules) {
    // A range is compared through case as well: "Ö" is found by [ç-ş] because its lower-case form
    // "ö" lies between the two ends. A negated class works the other way round, so [^ç] refuses
    // "Ç" too.
    expectAll({
        {"ÇAY", "i", "çay", true},
        {"şüphe", "i", "ŞÜPHE", true},
        {"[ç-ş]", "i", "Ö", true},
        {"[^ç]", "i", "Ç", false},
        {"[a-z]+", "i", "QUOTA", true},
        // Dotless and dotted I never pair with ASCII i/I.
        {"i", "i", "ı", false},
        {"I", "i", "İ", false},
        {"ı", "i", "I", false},
        // Without "u" no non-ASCII letter matches an ASCII one; with "u" simple
        // case folding applies.
        {"s", "i", "ſ", false},
        {"ſ", "i", "S", false},
        {"k", "i", "\u212A", false},
        {"[a-z]", "i", "ſ", false},
        {"s", "iu", "ſ", true},
        {"[a-z]", "iu", "\u212A", true},
        {"model", "", "MODEL", false},
        {"(a)\\1", "i", "aA", true},
    });
}

TEST(JsRegexTest, SpacesDotAndAnchorsHaveJavaScriptMeaning) {
    // Without "m", $ stands only at the very end, so "a$" does not match before a final newline.
    // With it, "a\r\nb" matches because \r is itself a line terminator, while U+0085 is not one.
    expectAll({
        {"a\\sb", "", "a\u00A0b", true},
        {"a\\sb", "", "a\u3000b", true},
        {"a\\sb", "", "a\uFEFFb", true},
        {"a\\Sb", "", "a\u00A0b", false},
        {"a[\\S]b", "", "a\u2028b", false},
        {"a[^\\s]b", "", "a\u205Fb", false},
        {"a[\\Sx]b", "", "a-b", true},
        {"a.b", "", "a\nb", false},
        {"a.b", "", "a\u2028b", false},
        {"^.$", "u", "😀", true},
        {"a$", "", "a\n", false},
        {"^b", "", "a\nb", false},
        {"[^]", "", "\n", true},
        {"[]", "", "a", false},
        // With "m" the anchors also stand at JavaScript's line terminators.
        {"^b", "m", "a\nb", true},
        {"^b", "m", "a\u2028b", true},
        {"^b", "m", "ab", false},
        {"a$", "m", "a\r\nb", true},
        {"a$", "m", "a\u0085b", false},
        {"[;{}]\\s*$", "m", "x = 1;  \nnext", true},
        {"^ {4,}\\S", "m", "text\n    code", true},
        {"^ {4,}\\S", "m", "text    code", false},
    });
}

TEST(JsRegexTest, BoundedGapCountsCharactersAndStopsAtPeriod) {
    // The excluded period keeps both words within one sentence, and the limit of 60 must count
    // characters rather than bytes, or Turkish text would run out of room early.
    const JsRegex regex = compiled("\\bmodel\\b[^.]{0,60}\\b(?:not found)\\b", "i");
    const auto gap = [](const std::string& unit, int count) {
        std::string text;
        for (int k = 0; k < count; ++k) text += unit;
        return text;
    };
    EXPECT_TRUE(regex.test("Model claude-x was NOT FOUND"));
    // The gap is the two spaces and the filler: 60 characters pass, 61 do not.
    EXPECT_TRUE(regex.test("model " + gap("x", 58) + " not found"));
    EXPECT_FALSE(regex.test("model " + gap("x", 59) + " not found"));
    // Two-byte letters count once each.
    EXPECT_TRUE(regex.test("model " + gap("ş", 58) + " not found"));
    // The gap is short enough here; only the period stops the match.
    EXPECT_FALSE(regex.test("model is fine. Page not found"));
}

TEST(JsRegexTest, LegacySyntaxWithoutUnicodeFlag) {
    expectAll({
        {"a{", "", "a{", true},
        {"a{1,x}", "", "a{1,x}", true},
        {"]", "", "]", true},
        {"\\q", "", "q", true},
        {"\\1(a)", "", "a", true},  // a reference to a group not yet set matches empty
        {"(a)?b\\1", "", "b", true},
        {"\\101", "", "A", true},  // octal when there is no such group
        {"[\\w-z]", "", "-", true},
        {"\\x4", "", "x4", true},
        {"\\u0041\\u{2}", "", "Auu", true},
        {"\\uD83D\\uDE00", "", "😀", true},
        {"\\u{1F600}", "u", "😀", true},
        {"(?<y>\\d{4})-\\k<y>", "", "2024-2024", true},
        {"\\cJ", "", "\n", true},
    });
}

// The list also holds the "g" flag and \p{L} with "u", which JavaScript itself accepts, so JsRegex
// takes a narrower set than the language does.
TEST(JsRegexTest, RefusesWhatJavaScriptRefuses) {
    const std::vector<std::pair<const char*, const char*>> refused = {
        {"a", "g"},   {"a", "ii"},   {"a", "x"},   {"a", "mm"},       {"(", ""},       {")", ""},       {"a**", ""},
        {"a*+", ""},  {"a{2}+", ""}, {"*a", ""},       {"{2}", ""},     {"[b-a]", ""},   {"\\", ""},
        {"[a", ""},   {"(?>a)", ""}, {"^*", ""},       {"\\-", "u"},    {"a{", "u"},     {"\\2(a)", "u"},
        {"\\q", "u"}, {"]", "u"},    {"[\\w-z]", "u"}, {"(?<=a)+", ""}, {"\\p{L}", "u"},
    };
    for (const auto& [pattern, flags] : refused) {
        const Result<JsRegex> regex = JsRegex::compile(pattern, flags);
        ASSERT_FALSE(regex.ok()) << "/" << pattern << "/" << flags;
        // The message must quote the pattern between slashes, so that a failure can be traced to
        // its expression.
        EXPECT_NE(regex.error().find(std::string("/") + pattern + "/"), std::string::npos) << regex.error();
    }
    EXPECT_FALSE(JsRegex::compile("\xC3(", "").ok());
}

TEST(JsRegexTest, ExecGivesByteOffsetsAndGroups) {
    const JsRegex regex = compiled("(ş+)(x)?(y)?", "");
    const std::string text = "açşşy";
    const auto match = regex.exec(text);
    ASSERT_TRUE(match);
    // Offsets count bytes: "a" takes one and "ç" two, so the first "ş" starts at 3. Two "ş" and a
    // "y" add five more, which puts the end at 8.
    EXPECT_EQ(match->begin, 3u);
    EXPECT_EQ(match->end, 8u);
    ASSERT_EQ(match->groups.size(), 4u);
    EXPECT_EQ(match->groups[0], "şşy");
    EXPECT_EQ(match->groups[1], "şş");
    // A group that took no part in the match is empty as an optional, not an empty string, and it
    // keeps its place so that later groups are not renumbered.
    EXPECT_FALSE(match->groups[2]);
    EXPECT_EQ(match->groups[3], "y");

    // An offset inside "ş" starts at the next character; past the end finds nothing.
    const auto later = regex.exec(text, 4);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->begin, 5u);
    EXPECT_FALSE(regex.exec(text, text.size() + 1));
    // A look-behind sees text before the offset, as with lastIndex.
    const auto behind = compiled("(?<=a)b").exec("ab", 1);
    ASSERT_TRUE(behind);
    EXPECT_EQ(behind->begin, 1u);
}

TEST(JsRegexTest, InvalidUtf8TextNeverMatches) {
    const JsRegex regex = compiled("a", "i");
    // The whole text has to be valid: two of these begin with a plain "a" that would otherwise
    // match. The last literal is split because "a" is a hex digit and would be read as part of the
    // escape before it.
    for (const std::string text : {"a\xFF", "\xC3", "a\xED\xA0\x80",
                                   "\xF4\x90\x80\x80"
                                   "a"}) {
        EXPECT_FALSE(regex.test(text));
        EXPECT_FALSE(regex.exec(text));
    }
    // The pattern compiles, but a lone surrogate has no valid UTF-8 form, so its encoded bytes
    // make the text invalid.
    EXPECT_FALSE(compiled("\\uD800").test("\xED\xA0\x80"));
}

TEST(JsRegexTest, OneCompiledExpressionServesSeveralThreads) {
    const JsRegex regex = compiled("\\b(\\w+)@(\\w+)\\b", "i");
    std::vector<std::jthread> threads;
    // One slot for each thread, sized before any of them starts, so the threads write to separate
    // elements and need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::string user = "user" + std::to_string(t);
            for (int k = 0; k < 2000; ++k) {
                const auto match = regex.exec("mail " + user + "@host now");
                if (!match || match->groups[1] != user) ++failures[t];
            }
        });
    }
    // Destroying the jthreads joins them, so the counts below are read only after the last write.
    threads.clear();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace lumra
