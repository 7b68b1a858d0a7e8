/*
 * Checks the text side of adding pictures: turning a picked path into a plain file name, numbering
 * it when the name is taken, recognising a reference and writing the request. assetFileName gives
 * the base name, and claimAssetName adds a number where needed and records the result in the set
 * of taken names. isAssetReference accepts names of the form those two produce. assetRequest puts
 * such references into an English or Turkish text.
 */
#include "app/product/assets/asset_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/product/assets/asset_request.h"

namespace lumra::test {
namespace {

TEST(AssetNames, PickedFilesGetSafeNames) {
    struct Case {
        std::string picked;
        std::string name;
    };
    // The last path segment counts, and it is lower-cased. Accented letters and ligatures come
    // apart: Ç becomes C plus a mark, the mark turns into a dash, and Çiçek ends as c-ic-ek. A run
    // of other characters gives one dash, so Ana Sayfa (1) becomes ana-sayfa-1 once its ends are
    // trimmed. An empty stem falls back to asset.
    const std::vector<Case> cases{
        {"/home/ayse/Pictures/Logo.PNG", "logo.png"},
        {"/home/ayse/Çiçek.jpg", "c-ic-ek.jpg"},
        {"C:\\Users\\Ayşe\\Ana Sayfa (1).JPG", "ana-sayfa-1.jpg"},
        {"/tmp/.JPG", "asset.jpg"},
        {"/tmp/%%%.png", "asset.png"},
        {"/tmp/---.png", "asset.png"},
        {"/tmp/", "asset"},
        {"", "asset"},
        {"/tmp/README", "readme"},
        {"/tmp/logo.", "logo"},
        {"/tmp/photo.J-P_G", "photo.jpg"},
        {"/tmp/archive.tar.GZ", "archive-tar.gz"},
        {"/tmp/ﬁle².webp", "file2.webp"},
        {"/tmp/-_Bold  Move_-.svg", "bold-move.svg"},
        {"/tmp/" + std::string(45, 'a') + ".png", std::string(40, 'a') + ".png"},
        // The cut comes after the ends were trimmed, so it may end on a "-".
        {"/tmp/" + std::string(39, 'a') + " b.png", std::string(39, 'a') + "-.png"},
    };
    // In the last case 39 letters, a dash and b make 41 characters; cutting at 40 leaves the dash
    // at the end.
    for (const auto& c : cases) EXPECT_EQ(app::assetFileName(c.picked), c.name) << c.picked;
}

TEST(AssetNames, TakenNamesCountOnBeforeTheExtension) {
    std::set<std::string> taken{"logo.png", "photo", "Banner.jpg"};
    const std::vector<std::pair<std::string, std::string>> picks{
        {"/a/Logo.PNG", "logo-2.png"},
        {"/b/Logo.PNG", "logo-3.png"},
        {"/c/photo", "photo-2"},
        // Names are compared exactly, as Linux does.
        {"/d/banner.jpg", "banner.jpg"},
        {"/e/banner.jpg", "banner-2.jpg"},
        {"/f/logo-2.png", "logo-2-2.png"},
    };
    // Order matters: a claimed name joins the set, so the second Logo.PNG finds logo.png and
    // logo-2.png taken, and the last pick, itself called logo-2.png, becomes logo-2-2.png.
    for (const auto& [picked, name] : picks) EXPECT_EQ(app::claimAssetName(picked, taken), name) << picked;
    EXPECT_TRUE(taken.contains("logo-3.png"));
}

TEST(AssetNames, OnlyAssetReferencesPass) {
    for (const char* reference : {"/assets/logo.png", "/assets/logo-2.png", "/assets/readme", "/assets/c-ic-ek.jpg",
                                  "/assets/" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-.png"})
        EXPECT_TRUE(app::isAssetReference(reference)) << reference;
    // Refused are paths outside /assets/, nested or climbing ones, and names that assetFileName
    // would not give, such as those with upper case, a leading dash, an empty stem or extension,
    // or a second dot.
    for (const char* reference : {"/home/ayse/Logo.PNG", "/assets/", "/assets/../x.png", "/assets/a/b.png",
                                  "/assets/Logo.png", "/assets/.png", "/assets/logo.", "/assets/logo.tar.gz",
                                  "/assets/-logo.png", "assets/logo.png", "/assets/logo.png ", "/assets/ş.png"})
        EXPECT_FALSE(app::isAssetReference(reference)) << reference;
}

TEST(AssetRequest, NamesThePathsAndThePlaceInBothLanguages) {
    const std::vector<std::string> paths{"/assets/logo.png", "/assets/logo-2.png"};
    struct Case {
        const char* language;
        const char* description;
        const char* request;
    };
    // The description is trimmed, and a blank one gives way to a default sentence. {{paths}}
    // inside a description must come out unchanged, so the founder's own text is not filled in
    // like a template.
    const std::vector<Case> cases{
        {"en", "  the card image  ",
         "The founder added these images (public/assets/, reference paths: /assets/logo.png, /assets/logo-2.png). "
         "the card image Use exactly these paths and replace placeholders with them."},
        {"en", " \n ",
         "The founder added these images (public/assets/, reference paths: /assets/logo.png, /assets/logo-2.png). "
         "Place them in the appropriate spots in the app (card image / photo / logo). "
         "Use exactly these paths and replace placeholders with them."},
        {"tr", "kart görseli {{paths}}",
         "Kurucu şu görselleri ekledi (public/assets/, referans yolları: /assets/logo.png, /assets/logo-2.png). "
         "kart görseli {{paths}} Tam olarak bu yolları kullan ve yer tutucuları bunlarla değiştir."},
        {"tr", "",
         "Kurucu şu görselleri ekledi (public/assets/, referans yolları: /assets/logo.png, /assets/logo-2.png). "
         "Onları uygulamada uygun yerlere yerleştir (kart görseli / fotoğraf / logo). "
         "Tam olarak bu yolları kullan ve yer tutucuları bunlarla değiştir."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::assetRequest(paths, c.description, c.language), c.request) << c.language << c.description;
}

}  // namespace
}  // namespace lumra::test
