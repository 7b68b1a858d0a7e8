/*
 * Checks the name shown for a product, through one table of records that differ in live address
 * and idea. The host's first label gives the name when it is usable, without its id and with
 * spaces for hyphens; otherwise the idea's first sentence does, with white space collapsed and
 * long text cut.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/workspace/display_name.h"

namespace lumra::app {
namespace {

TEST(DisplayName, UsesTheLiveAddressWhenItMakesANameElseTheIdeasFirstSentence) {
    struct Case {
        std::optional<std::string> deployUrl;
        std::string idea;
        std::string name;
    };
    // The long ideas are cut after 48 characters and then get "…". In the second one the 48th
    // character is a space, which is dropped, so 47 characters stand before the mark. The dot in
    // "v1.2" ends no sentence because no space follows it.
    const std::vector<Case> cases{
        {"https://kafe-menu-3fa9c2d1e0.lumra.app/", "fikir", "kafe menu"},
        {"https://Berber-Randevu.lumra.app", "fikir", "berber randevu"},
        {"https://user@kafe-menusu:8443/x", "fikir", "kafe menusu"},
        {"https://abc-12345678.lumra.app", "Kafe menü sitesi", "Kafe menü sitesi"},  // too short without the id
        {"https://-kafe-menusu.lumra.app", "Kafe menü sitesi", "Kafe menü sitesi"},  // not a DNS label
        {"https://kafe_menusu.lumra.app", "Kafe menü sitesi", "Kafe menü sitesi"},
        {"kafe-menusu.lumra.app", "Kafe menü sitesi", "Kafe menü sitesi"},  // no scheme: not an address
        {std::nullopt, "Kafe menü sitesi. Müşteriler sipariş versin", "Kafe menü sitesi"},
        {std::nullopt, "Randevu: berberler için", "Randevu"},
        {std::nullopt, "Bunu yapabilir miyiz?", "Bunu yapabilir miyiz"},
        {std::nullopt, "v1.2 sürümü ve sonrası", "v1.2 sürümü ve sonrası"},
        {std::nullopt, "! ünlem ile başlayan", "! ünlem ile başlayan"},
        {std::nullopt, "  çok   boşluklu\n fikir  ", "çok boşluklu fikir"},
        {std::nullopt, "Çok uzun bir fikir cümlesi ki kırk sekiz karakteri rahatça aşıyor",
         "Çok uzun bir fikir cümlesi ki kırk sekiz karakte…"},
        {std::nullopt, "Kırk sekizinci karakterde boşluk olan bir fikir  cümlesi",
         "Kırk sekizinci karakterde boşluk olan bir fikir…"},
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        ProjectRecord record;
        record.deployUrl = c.deployUrl;
        record.idea = c.idea;
        EXPECT_EQ(projectDisplayName(record), c.name) << c.deployUrl.value_or("-") << " / " << c.idea;
    }
}

}  // namespace
}  // namespace lumra::app
