/*
 * Decides by patterns whether a request is about the product's public address. The request is
 * folded first, as the patterns are written in plain lower-case letters, and must contain a verb
 * of change. After that one sign is enough: the hosting domain itself, a phrase naming the
 * product's address, or an address mentioned with nothing that places it inside the product.
 */
#include "app/product/changes/address_change.h"

#include <string>

#include "app/pipeline/gates/fixed_pattern.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

// Turkish entries are stems without a closing word boundary, since suffixes follow them. The test
// is broad on purpose of matching inflected forms; the address tests narrow the result.
bool hasChangeVerb(std::string_view text) {
    static const JsRegex turkish = fixedPattern(R"((degis|kisalt|sadeles|basitles|yenile|farkli\s*yap|guncelle|ayarla|olsun|yap))");
    static const JsRegex english = fixedPattern(R"((change|shorten|simplif|rename|update|customi[sz]e|switch))");
    return turkish.test(text) || english.test(text);
}

bool namesTheProductAddress(std::string_view text) {
    static const JsRegex turkish =
        fixedPattern(R"(\b(yayin|site|sitenin|urun|urunun|uygulama|uygulamanin)\s+(adres|url|link))");
    static const JsRegex english = fixedPattern(R"(\b(site|page|product|app)\s+(address|url|link)\b)");
    static const JsRegex domain = fixedPattern(R"(\b(alan\s*ad|domain|subdomain|alt\s*alan))");
    return turkish.test(text) || english.test(text) || domain.test(text);
}

// An address that is not clearly something inside the product: one of an
// element (a button's link) or of the content (a contact page, a delivery
// address) is the product's own business.
bool namesAnAddressOnItsOwn(std::string_view text) {
    static const JsRegex address = fixedPattern(R"(\b(adres|url|address))");
    static const JsRegex element =
        fixedPattern(R"((buton|button|menu|form|kart|card|baglantiy[ii]|link'?i|linkini|ikon|icon)\s*\w*\s*(link|url|adres))");
    static const JsRegex content = fixedPattern(
        R"((alan|field|input|kutu|sayfa|page|footer|header|altbilgi|bolum|section|iletisim|contact|e-?posta|email|mail|harita|map|konum|location|teslimat|delivery|shipping|kargo|fatura|billing|invoice|magaza|store|sube|branch|musteri|customer))");
    // "update the url" passes, "change the button url" fails on the element, and "change the
    // address on the contact page" fails on the content.
    return address.test(text) && !element.test(text) && !content.test(text);
}

}  // namespace

bool isAddressChangeRequest(std::string_view request, std::string_view hostingDomain) {
    const std::string text = foldedForMatching(request);
    if (!hasChangeVerb(text)) return false;
    const std::string domain = foldedForMatching(hostingDomain);
    // The domain is folded like the request so that both compare in the same form. The test for
    // empty is needed because an empty string is found in every text.
    if (!domain.empty() && text.find(domain) != std::string::npos) return true;
    // The product phrase is tried first and wins: "change the page address" counts, although
    // "page" alone would rule it out in the second test.
    return namesTheProductAddress(text) || namesAnAddressOnItsOwn(text);
}

}  // namespace lumra::app
