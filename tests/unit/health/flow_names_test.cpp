/*
 * Checks how raw flow names become labels, and how error groups are added up by those labels.
 * friendlyName answers a fixed label for a name it knows and otherwise tidies the name itself.
 * problemFlows merges the groups whose labels come out equal in the asked language, so its results
 * rest on the naming rules tested before it.
 */
#include <gtest/gtest.h>

#include "app/product/health/flow_names.h"

namespace lumra::app {
namespace {

TEST(FlowNames, KnownNamesMatchWithoutCaseOrAccents) {
    struct Case {
        const char* name;
        const char* turkish;
        const char* english;
    };
    const Case cases[] = {
        {"GİRİŞ", "Giriş", "Sign-in"},
        {"login", "Giriş", "Sign-in"},
        {"Kayıt", "Kayıt", "Sign-up"},
        {"ödeme", "Ödeme", "Payment"},
        {"Checkout", "Ödeme", "Checkout"},
        {"KULLANICILAR", "Kullanıcılar", "Users"},
        {"app_error_logs", "Hata kayıtları", "Error records"},
        {"admin_emails", "Yönetici e-postaları", "Admin emails"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(friendlyName(each.name, "tr"), each.turkish) << each.name;
        EXPECT_EQ(friendlyName(each.name, "en"), each.english) << each.name;
    }
    // A known name has to match as a whole: "login" is known, "login page" is not.
    EXPECT_FALSE(knownName("login page", "en"));
}

TEST(FlowNames, OtherNamesAreMadeReadableByTheLanguagesRules) {
    struct Case {
        const char* name;
        const char* language;
        const char* label;
    };
    // Turkish pairs i with İ and ı with I, so "isim_alani" begins differently in the two
    // languages. Runs of separators become one space and those at the ends vanish, which leaves
    // "__" empty.
    const Case cases[] = {
        {"save_listing", "en", "Save listing"},
        {"isim_alani", "tr", "İsim alani"},
        {"isim_alani", "en", "Isim alani"},
        {"ılık-su", "tr", "Ilık su"},
        {"  __edit--profile_ photo ", "en", "Edit profile photo"},
        {"ürün", "tr", "Ürün"},
        {"", "tr", ""},
        {"__", "en", ""},
    };
    for (const auto& each : cases) EXPECT_EQ(friendlyName(each.name, each.language), each.label) << each.name;
}

TEST(FlowNames, FlowsThatReadTheSameAreOneLine) {
    const std::vector<ErrorGroup> groups{
        {"giris", "timeout", 3, 1'000},  {"save_listing", "boom", 2, std::nullopt},
        {"LOGIN", "bad password", 4, 5'000}, {"Giriş", "locked", 1, 2'000},
        {"", "general", 2, std::nullopt},
    };
    // Three spellings read "Giriş": 3 + 4 + 1 = 8, with the latest of their times, 5'000.
    EXPECT_EQ(problemFlows(groups, "tr"), (std::vector<ProblemFlow>{{"Giriş", 8, 5'000},
                                                                    {"Save listing", 2, std::nullopt},
                                                                    {"", 2, std::nullopt}}));
    // A first group without a time must not hide the time of a later one.
    const std::vector<ErrorGroup> lateTimeFirst{{"save-listing", "a", 1, std::nullopt}, {"save_listing", "b", 1, 9}};
    EXPECT_EQ(problemFlows(lateTimeFirst, "en"), (std::vector<ProblemFlow>{{"Save listing", 2, 9}}));
}

}  // namespace
}  // namespace lumra::app
