#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/enum_names.h"

namespace lumra::app {

// The colours a picture is marked in, in the order the view offers them.
enum class MarkColor { Red, Blue, Green, Orange, Purple };

// One colour's note as the user wrote it.
struct ColorNote {
    MarkColor color;
    std::string note;
};

// The colour's name in the interface language ("en", else Turkish), as the
// marking dialog shows it.
std::string markColorName(MarkColor color, std::string_view language);

// The change request of a marked picture: one colour's note alone, trimmed;
// several under a heading, one "- <colour>: <note>" line each, in the order
// given (the order of the colours' first strokes).
std::string markingRequestText(const std::vector<ColorNote>& notes, std::string_view language);

}  // namespace lumra::app

namespace lumra {
template <>
struct EnumNames<app::MarkColor> {
    static constexpr std::array<std::pair<app::MarkColor, std::string_view>, 5> table{{
        {app::MarkColor::Red, "red"},
        {app::MarkColor::Blue, "blue"},
        {app::MarkColor::Green, "green"},
        {app::MarkColor::Orange, "orange"},
        {app::MarkColor::Purple, "purple"}}};
};
}  // namespace lumra
