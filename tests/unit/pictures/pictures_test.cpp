/*
 * Checks how pictures travel between files and data URLs, and how coloured marks on a picture
 * become a saved PNG plus a request in words. Reading goes from path to media type to base64, and
 * pngFromDataUrl takes the way back for PNG alone. saveMarkedPicture receives colours as text,
 * checks marks, picture and folder, then puts the file in place and returns its path with the
 * request text. The tests on disk each work in a folder of their own, which they remove at the
 * end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/product/pictures/marked_change.h"
#include "app/product/pictures/picture_data_url.h"
#include "app/publish/base64.h"
#include "support/temp_home.h"

namespace lumra::app {
namespace {

namespace fs = std::filesystem;

// Only the eight signature bytes are genuine; the text after them is no image data. That suffices
// because the code under test looks at the signature and doesn't decode the picture.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";

// The process id keeps test processes running side by side apart, and the name does so for the
// tests within one. A failed ASSERT returns before a test's own cleanup, so leftovers are cleared
// here first.
fs::path freshFolder(const std::string& name) {
    const auto folder = fs::temp_directory_path() / ("lumra-pictures-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(PictureDataUrl, MediaTypeFollowsTheExtensionInLowerCase) {
    // The extension counts only in the last path part: "dir.jpg/shot" has none. A missing or
    // unlisted extension, such as .bmp, gives image/png.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"shot.png", "image/png"},         {"shot.JPG", "image/jpeg"},      {"a.b/shot.jpeg", "image/jpeg"},
        {"shot.gif", "image/gif"},         {"logo.Svg", "image/svg+xml"},   {"shot.webp", "image/webp"},
        {"shot.avif", "image/avif"},       {"favicon.ico", "image/x-icon"}, {"shot.bmp", "image/png"},
        {"no-extension", "image/png"},     {"dir.jpg/shot", "image/png"},   {"C:\\a.gif\\shot.tiff", "image/png"},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(pictureMediaType(name), type) << name;
}

TEST(PictureDataUrl, ReadsTheFileUpToTheLimit) {
    const auto folder = freshFolder("read");
    const auto path = folder / "Shot.JPEG";
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before it is read. The explicit length 3 keeps the leading zero byte, which would otherwise
    // end the string.
    std::ofstream(path, std::ios::binary) << std::string("\0\xff\x10", 3) << "jpeg";
    const auto url = pictureDataUrl(path.string());
    ASSERT_TRUE(url.ok()) << url.error();
    EXPECT_EQ(url.value(), "data:image/jpeg;base64," + base64Encoded(std::string("\0\xff\x10jpeg", 7)));

    // The file holds 3 + 4 = 7 bytes, so a limit of 6 is one too few.
    const auto tooLarge = pictureDataUrl(path.string(), 6);
    ASSERT_FALSE(tooLarge.ok());
    EXPECT_NE(tooLarge.error().find("too large"), std::string::npos) << tooLarge.error();
    EXPECT_FALSE(pictureDataUrl((folder / "missing.png").string()).ok());
    EXPECT_FALSE(pictureDataUrl(folder.string()).ok());  // a folder is not a picture
    fs::remove_all(folder);
}

TEST(PictureDataUrl, PngFromDataUrlDecodesWhatTheEncoderWrote) {
    // The lengths 0, 2, 3 and 25 cover each form of padding: 2 bytes need one "=", 3 need none,
    // and 25 leave one byte over and need two. The short ones also show that the decoder doesn't
    // ask for a PNG signature.
    for (const auto& bytes : {std::string(), std::string("\x89P", 2), std::string("\x89PN", 3), kPng}) {
        const auto decoded = pngFromDataUrl("data:image/png;base64," + base64Encoded(bytes));
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded.value(), bytes);
    }
    // Refused are another media type, a missing prefix, a length that isn't a multiple of four,
    // padding before the end, three padding signs, and a space inside the data.
    for (const std::string bad : {"data:image/jpeg;base64,AAAA", "iVBORw0KGgo=", "data:image/png;base64,AAA",
                                  "data:image/png;base64,AA=A", "data:image/png;base64,A===",
                                  "data:image/png;base64,AA AA"})
        EXPECT_FALSE(pngFromDataUrl(bad).ok()) << bad;
}

TEST(MarkingRequest, OneColourIsItsNoteAloneSeveralAreListedUnderTheHeading) {
    struct Case {
        std::vector<ColorNote> notes;
        std::string language;
        std::string expected;
    };
    // Notes are trimmed and keep the order given, not an order of colours. The language picks the
    // heading and the colour names; the notes themselves aren't translated.
    const std::vector<Case> cases{
        {{{MarkColor::Red, "  make it darker \n"}}, "en", "make it darker"},
        {{{MarkColor::Purple, " daha koyu yap "}}, "tr", "daha koyu yap"},
        {{{MarkColor::Blue, "center this "}, {MarkColor::Red, " bigger"}},
         "en",
         "The spots I marked on the image (a separate request per color):\n- Blue: center this\n- Red: bigger"},
        {{{MarkColor::Green, "ortala"}, {MarkColor::Orange, "büyüt"}, {MarkColor::Purple, "sil"}},
         "tr",
         "Görselde işaretlediğim yerler (her renk ayrı bir istek):\n- Yeşil: ortala\n- Turuncu: büyüt\n- Mor: sil"},
    };
    for (const auto& [notes, language, expected] : cases) EXPECT_EQ(markingRequestText(notes, language), expected);
}

TEST(MarkedPicture, SavesThePictureAndBuildsTheRequest) {
    const auto folder = freshFolder("save");
    // An older picture stands at the name, so the save has to replace it.
    std::ofstream(folder / kMarkedPictureName) << "the previous picture";
    const auto saved = saveMarkedPicture(folder.string(), kPng, {{"red", " bigger "}, {"blue", "move left"}}, "en");
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value().picturePath, (folder / kMarkedPictureName).string());
    EXPECT_EQ(test::readFile(folder / kMarkedPictureName), kPng);
    EXPECT_EQ(saved.value().request,
              "The spots I marked on the image (a separate request per color):\n- Red: bigger\n- Blue: move left");
    // A single entry means the old file was replaced and no temporary file remains.
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{std::string(kMarkedPictureName)});
    fs::remove_all(folder);
}

TEST(MarkedPicture, RefusesBadMarksAndAMissingFolderWithoutWriting) {
    const auto folder = freshFolder("refuse");
    struct Case {
        std::string folder;
        std::string png;
        std::vector<Mark> marks;
        std::string error;
    };
    // Colour names are matched with their case, so "Red" is unknown although "red" is fine. A note
    // of nothing but whitespace counts as missing, and one bad mark refuses the whole set.
    const std::vector<Case> cases{
        {folder.string(), kPng, {}, "at least one"},
        {folder.string(), kPng, {{"pink", "x"}}, "unknown mark colour 'pink'"},
        {folder.string(), kPng, {{"Red", "x"}}, "unknown mark colour 'Red'"},
        {folder.string(), kPng, {{"red", "x"}, {"blue", " \n\t"}}, "the blue mark has no note"},
        {folder.string(), kPng, {{"red", "x"}, {"red", "y"}}, "marked twice"},
        {folder.string(), "GIF89a", {{"red", "x"}}, "not a PNG"},
        {"", kPng, {{"red", "x"}}, "no product is open"},
    };
    for (const auto& c : cases) {
        const auto saved = saveMarkedPicture(c.folder, c.png, c.marks, "en");
        ASSERT_FALSE(saved.ok()) << c.error;
        EXPECT_NE(saved.error().find(c.error), std::string::npos) << saved.error();
    }
    // One check after the loop covers the cases, since those that name a folder share this one.
    EXPECT_TRUE(test::folderEntries(folder).empty());
    fs::remove_all(folder);
}

// A picture that cannot be put in place (here a folder stands at its name,
// which even the superuser cannot replace with a file) is an error, and no
// temporary file is left behind.
TEST(MarkedPicture, AFailedWriteIsAnErrorAndLeavesNothing) {
    const auto folder = freshFolder("blocked");
    // The inner folder keeps the blocking one from being empty, so a plain remove couldn't clear
    // the way either.
    fs::create_directories(folder / kMarkedPictureName / "inside");
    const auto saved = saveMarkedPicture(folder.string(), kPng, {{"red", "x"}}, "en");
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().find(std::string(kMarkedPictureName)), std::string::npos) << saved.error();
    EXPECT_EQ(test::folderEntries(folder), std::vector<std::string>{std::string(kMarkedPictureName)});

    // The product folder has to exist already; saving doesn't create it.
    const auto missing = saveMarkedPicture((folder / "gone").string(), kPng, {{"red", "x"}}, "en");
    EXPECT_FALSE(missing.ok());
    fs::remove_all(folder);
}

}  // namespace
}  // namespace lumra::app
