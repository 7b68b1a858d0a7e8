#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lumra::app {

// The media type a picture's file name stands for, by its extension compared
// in lower case; a name without a known picture extension counts as PNG.
std::string_view pictureMediaType(std::string_view fileName);

// A picked screenshot is read whole into memory and sent to the view;
// a 4K screenshot is a few megabytes, so this leaves room for much more.
constexpr std::uint64_t kPictureReadLimit = 64ull * 1024 * 1024;

// The picture at `path` as a "data:<type>;base64,..." URL. Only that file is
// read; a missing, unreadable or larger than `limit` file is an error naming it.
Result<std::string> pictureDataUrl(const std::string& path, std::uint64_t limit = kPictureReadLimit);

// The bytes of a "data:image/png;base64,..." URL, as a canvas exports its
// picture; an error for any other text.
Result<std::string> pngFromDataUrl(std::string_view dataUrl);

}  // namespace lumra::app
