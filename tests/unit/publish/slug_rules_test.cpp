/*
 * Checks how address names are validated, derived from text, suggested from a page and filtered
 * while typed. A suggestion takes the page title, then the idea, and turns each into a slug that
 * must be valid before it is used; if both fail, the result is empty. Filtering typed input is a
 * separate rule: it drops characters where the derivation replaces them with dashes.
 */
#include "app/publish/slug_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumra::test {
namespace {

struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(SlugRules, ValidSlugs) {
    struct Case {
        std::string slug;
        bool valid;
    };
    // A slug has 3 to 63 characters from a-z, 0-9 and the dash, with no dash at either end and no
    // two in a row. Reserved words count only as a whole, so "admins" passes.
    const std::vector<Case> cases{
        {"abc", true},
        {"my-shop-2", true},
        {"0ab", true},
        {std::string(63, 'a'), true},
        {"ab", false},
        {std::string(64, 'a'), false},
        {"-abc", false},
        {"abc-", false},
        {"my--shop", false},
        {"My-shop", false},
        {"my_shop", false},
        {"kafe.com", false},
        {"çay", false},
        {"www", false},
        {"lumra", false},
        {"checkout", false},
        {"ns1", false},
        {"admins", true},
    };
    for (const auto& c : cases) EXPECT_EQ(app::isValidSlug(c.slug), c.valid) << c.slug;
}

TEST(SlugRules, SlugFromText) {
    // Accents go because letters are split into base letter and mark. The dotless i has no such
    // split, so it becomes a dash, which is dropped at the end: "kahve-tad". In the first cut case
    // the 40th character is the dash, and trimming it after the cut leaves 39. Text with nothing
    // usable becomes "app".
    const std::vector<TextCase> cases{
        {"accents and Turkish letters", "Çiçekçi Ayşe", "cicekci-ayse"},
        {"dotted capital I", "İstanbul Kafe", "istanbul-kafe"},
        {"dotless i has no plain form", "Kahve Tadı", "kahve-tad"},
        {"compatibility forms", "\uFB01le\u00B2", "file2"},
        {"runs become one dash, none at the ends", "  --Hello,   World!!  ", "hello-world"},
        {"nothing usable", "你好 !!", "app"},
        {"empty", "", "app"},
        {"cut to 40, then the dash at the cut dropped", std::string(39, 'a') + " bbbb", std::string(39, 'a')},
        {"cut to exactly 40", std::string(45, 'x'), std::string(40, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(app::slugFromText(c.input), c.expected) << c.name;
}

TEST(SlugRules, SuggestionFromTitleThenIdea) {
    struct Case {
        const char* name;
        std::string html;
        std::string idea;
        std::string expected;
    };
    // The title goes in as it is, without escaping, so a case can place character references or
    // markup there itself.
    const auto page = [](const std::string& title) {
        return "<!doctype html><html><head><meta charset=\"UTF-8\"><title>" + title + "</title></head></html>";
    };
    const std::vector<Case> cases{
        {"the part before an em dash", page("Randevu Al — Kuaför"), "bir kuaför", "randevu-al"},
        {"en dash", page("Kahve Evi – Menü"), "", "kahve-evi"},
        {"bar", page("Not Defteri | Ana Sayfa"), "", "not-defteri"},
        {"colon", page("Bütçe: aylık plan"), "", "butce"},
        {"middle dot", page("Spor Takip · 2024"), "", "spor-takip"},
        {"the earliest separator wins", page("Ders Notu | Okul — Sınav"), "", "ders-notu"},
        {"nothing before the separator: the whole title", page("— Çiçek Dükkânım"), "", "cicek-dukkan-m"},
        {"a two-letter title falls back to the idea", page("Ab"), "Kuaför randevu", "kuafor-randevu"},
        {"a reserved title falls back to the idea", page("Admin | Yönetim"), "Stok takibi", "stok-takibi"},
        {"\"app\" counts as none", page("!!!"), "Yemek tarifleri", "yemek-tarifleri"},
        {"no title", "<html><body>Hi</body></html>", "Kitap listesi", "kitap-listesi"},
        {"no page at all", "", "Kitap listesi", "kitap-listesi"},
        {"neither gives a name", page("Ab"), "x", ""},
        {"a reserved idea gives none", page(""), "Blog", ""},
        {"tag case, attributes and character references",
         "<HEAD><TITLE lang=\"tr\">Tom &amp; Jerry&#39;s &mdash; Kafe</TITLE></HEAD>", "", "tom-jerry-s"},
        {"a longer tag name is not the title", "<titlebar>Ab</titlebar><title>Gezi Notlari</title>", "", "gezi-notlari"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::suggestSlug(c.html, c.idea), c.expected) << c.name;
}

TEST(SlugRules, TypedAddressIsFiltered) {
    const std::vector<TextCase> cases{
        {"spaces and punctuation dropped", "My Shop!", "myshop"},
        {"dashes and digits kept", "Kafe-2024_v2", "kafe-2024v2"},
        {"letters outside a-z dropped", "Çay Evi", "ayevi"},
        {"dotted capital I lowers to i", "İzmir", "izmir"},
        {"at most 63", std::string(70, 'a'), std::string(63, 'a')},
        {"the limit counts what is kept", std::string(10, '!') + std::string(63, 'b'), std::string(63, 'b')},
    };
    for (const auto& c : cases) EXPECT_EQ(app::filterSlugInput(c.input), c.expected) << c.name;
}

}  // namespace
}  // namespace lumra::test
