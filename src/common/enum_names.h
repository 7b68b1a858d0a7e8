#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lumra {

// The one table that ties an enum's values to the texts that stand for them
// in stored records and on the view's side. Each enum that crosses that
// boundary specialises EnumNames with a `table` of {value, name} pairs:
//
//   template <> struct EnumNames<Colour> {
//       static constexpr std::array<std::pair<Colour, std::string_view>, 2> table{{
//           {Colour::Red, "red"}, {Colour::Blue, "blue"}}};
//   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { EnumNames<E>::table; };

// The text of `value`; empty only for a value missing from the table.
template <NamedEnum E>
constexpr std::string_view enumName(E value) {
    for (const auto& [entry, name] : EnumNames<E>::table)
        if (entry == value) return name;
    return {};
}

// The value a text stands for; none for any text not in the table.
template <NamedEnum E>
constexpr std::optional<E> enumFromName(std::string_view name) {
    for (const auto& [entry, text] : EnumNames<E>::table)
        if (text == name) return entry;
    return std::nullopt;
}

}  // namespace lumra
