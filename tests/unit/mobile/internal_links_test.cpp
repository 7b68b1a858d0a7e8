// Which of a page's links are other screens of the same app.

#include "app/mobile/internal_links.h"

#include <gtest/gtest.h>

namespace lumra::test {
namespace {

using Links = std::vector<std::string>;

// A key is the path with its query and, for a hash route, its fragment, but without scheme or
// host. Resolving it against the preview gives the full address again.
TEST(InternalLinks, OtherScreensOfTheSameAppInFirstOrder) {
    struct Case {
        const char* name;
        std::string base;
        std::string html;
        Links expected;
    };
    const std::string preview = "http://127.0.0.1:5173/";
    // A fragment counts only when it starts with "#/": "#top" adds nothing, while "#/settings" and
    // "/#/settings" are one key, listed once. An empty query does not make "/shop?" differ from
    // the page itself. From /app/index, "about" gives /app/about and "./a/../b" gives /app/b. File
    // extensions are matched in any case and before the query, so guide.PDF and /data.json?x=1 are
    // dropped while /json and /page.html stay.
    const std::vector<Case> cases{
        {"pages, a repeat, a file, the api and another site", preview,
         R"(<a href="/about">About</a> <a href="/pricing">Pricing</a> <a href="/about">Again</a>
            <a href="/files/guide.PDF">Guide</a> <a href="/api/health">Health</a>
            <a href="https://example.com/x">Out</a>)",
         {"/about", "/pricing"}},
        {"hash routes count, other hashes do not", preview,
         R"(<a href="#/settings">S</a><a href="#top">Top</a><a href="#/profile">P</a><a href="/#/settings">S</a>)",
         {"/#/settings", "/#/profile"}},
        {"the page itself and the root only with a query or a hash route", "http://127.0.0.1:5173/shop",
         R"(<a href="/">Home</a><a href="/shop">Shop</a><a href="/shop#cart">Cart</a><a href="/shop#/cart">Cart</a>
            <a href="/?tab=2">Tab</a><a href="/shop?">Empty query</a>)",
         {"/shop#/cart", "/?tab=2"}},
        {"tag and attribute forms", preview,
         "<A class=\"x\" HREF='/Shop?id=2'>S</A><a data-note=\"a > b\" href=\"/quoted\">Q</a>"
         "<a\n  href = \"/spaced\">W</a><abbr href=\"/not-a-link\">N</abbr><a>None</a>",
         {"/Shop?id=2", "/quoted", "/spaced"}},
        {"relative, scheme-relative and dotted references resolve", "http://127.0.0.1:5173/app/index",
         R"(<a href="about">A</a><a href="//127.0.0.1:5173/x">X</a><a href="./a/../b">B</a>)",
         {"/app/about", "/x", "/app/b"}},
        {"another port, scheme or host is another origin", preview,
         R"x(<a href="http://127.0.0.1:5174/x">P</a><a href="https://127.0.0.1:5173/y">S</a>
            <a href="http://localhost:5173/z">H</a><a href="mailto:a@b.example">M</a>
            <a href="javascript:void(0)">J</a>)x",
         {}},
        {"only whole extensions and the api folder are left out", preview,
         R"(<a href="/data.json?x=1">D</a><a href="/photo.JPEG">P</a><a href="/font.woff2">F</a>
            <a href="/app.apk">A</a><a href="/api">Api</a><a href="/apix">Apix</a><a href="/json">J</a>
            <a href="/page.html">H</a>)",
         {"/apix", "/json", "/page.html"}},
        {"an unparsable base gives nothing", "not a url", R"(<a href="/about">About</a>)", {}},
    };
    for (const auto& c : cases) {
        // The lists are compared in order, so a repeated link must keep the place of its first
        // appearance.
        EXPECT_EQ(app::extractInternalLinks(c.html, c.base), c.expected) << c.name;
    }
}

TEST(InternalLinks, ResolvesKeysAgainstThePreview) {
    EXPECT_EQ(app::resolveUrl("http://127.0.0.1:5173/", "/about"), "http://127.0.0.1:5173/about");
    // The key starts at the root, so it replaces the base's /shop instead of extending it.
    EXPECT_EQ(app::resolveUrl("http://127.0.0.1:5173/shop", "/#/settings"), "http://127.0.0.1:5173/#/settings");
    // An unparsable base gives no value here, in step with the empty list that link extraction
    // gives for it.
    EXPECT_EQ(app::resolveUrl("not a url", "/about"), std::nullopt);
}

}  // namespace
}  // namespace lumra::test
