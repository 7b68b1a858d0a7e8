/*
 * Checks which change requests, in Turkish or English, are taken to be about the product's
 * published address. A change verb is needed as well as a mention of the address, and a mention
 * tied to a page, field, button or menu does not count. Upper case, including the Turkish dotted
 * İ, must not alter the answer.
 */
#include "app/product/changes/address_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumra::test {
namespace {

TEST(AddressChange, RequestsAboutThePublishedAddressAreTold) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"sitenin adresini değiştir", true},
        {"iletişim sayfasındaki adresi değiştir", false},  // an address on a page
        {"change the button link url", false},             // an element's link
        {"make it blue", false},                           // no change verb
        {"change x.lumra.app to y", true},
        {"Change X.LUMRA.APP to something short", true},
        {"SİTENİN ADRESİNİ DEĞİŞTİR", true},
        {"uygulamanın linkini kısalt", true},  // dotless ı in both words
        {"alan adımı güncelle", true},
        {"switch to my own domain", true},
        {"what is my domain", false},
        {"update the app url", true},
        {"change the address", true},
        {"update the delivery address field", false},
        {"menü linkinin adresini değiştir", false},
    };
    for (const auto& [request, expected] : cases)
        EXPECT_EQ(app::isAddressChangeRequest(request, "lumra.app"), expected) << request;
}

TEST(AddressChange, AnUnsetHostingDomainMatchesNothing) {
    // An unset domain must not count as found in the text; the words alone still decide, as the
    // second check shows.
    EXPECT_FALSE(app::isAddressChangeRequest("change the colour to red", ""));
    EXPECT_TRUE(app::isAddressChangeRequest("sitenin adresini değiştir", ""));
}

}  // namespace
}  // namespace lumra::test
