#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/product/pictures/marking_texts.h"
#include "common/result.h"

namespace lumra::app {

// The marked picture's name in the product folder; each one sent replaces
// the one before.
inline constexpr std::string_view kMarkedPictureName = "lumra-annotation.png";

// A mark as the view sends it: the colour's key ("red", ...) and its note.
struct Mark {
    std::string color;
    std::string note;
};

// What a marked picture becomes: the change request and the saved picture
// it carries.
struct MarkedChange {
    std::string request;
    std::string picturePath;
};

// Checks the marks (at least one; each a known colour, used once, with a
// note that is not blank) and the PNG, then writes the picture into
// `productFolder` as kMarkedPictureName through a temporary file renamed into
// place. Nothing is written when a check fails, and an error answers a write
// that failed, so a request is only ever built around a picture on disk.
Result<MarkedChange> saveMarkedPicture(const std::string& productFolder, std::string_view png,
                                       const std::vector<Mark>& marks, std::string_view language);

}  // namespace lumra::app
