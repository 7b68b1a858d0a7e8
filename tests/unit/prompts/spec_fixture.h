#pragma once

#include <string>
#include <string_view>

namespace lumra::test {

// A short specification that ends with `block` in a json fence.
inline std::string specEndingWith(std::string_view block) {
    return "# Kafe menüsü\n\nMüşteriler menüye bakar ve sipariş verir.\n\n```json\n" + std::string(block) +
           "\n```\n";
}

}  // namespace lumra::test
