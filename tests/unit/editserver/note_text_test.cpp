#include "host/editserver/note_text.h"

#include <gtest/gtest.h>

namespace lumra::host {
namespace {

TEST(NoteTextTest, CutsToCharactersThenTrimsUnicodeWhiteSpace) {
    const std::string a3999(3999, 'a');
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"  red button \r\n", "red button"},
        {"\u00a0\u2003\u3000kırmızı\u2029", "kırmızı"},
        {"a\u200bb", "a\u200bb"},  // a zero-width space is not white space
        {"  in  the middle  ", "in  the middle"},
        {a3999 + "b", a3999 + "b"},
        {a3999 + " b", a3999},  // the cut leaves a trailing space, which goes too
        {" " + a3999 + "bc", a3999},
        {std::string(4000, ' ') + "late", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trimmedNote(c.in), c.out) << c.in.substr(0, 40);

    std::string emoji;
    for (int i = 0; i < 4001; ++i) emoji += "🖍";
    EXPECT_EQ(trimmedNote(emoji), emoji.substr(0, 4000 * 4));
}

}  // namespace
}  // namespace lumra::host
