#pragma once

#include <stdexcept>
#include <string_view>

#include "common/js_regex.h"

namespace lumra::app {

// A pattern written into the program: one that does not compile is a fault
// of the build, not of the input.
inline JsRegex fixedPattern(std::string_view source, std::string_view flags = {}) {
    auto regex = JsRegex::compile(source, flags);
    if (!regex) throw std::logic_error(regex.error());
    return std::move(regex).value();
}

}  // namespace lumra::app
