#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// `text` as a standard SQL string literal: in single quotes, with every single
// quote inside doubled, so that no value can end the literal early.
std::string sqlStringLiteral(std::string_view text);

}  // namespace lumra::app
