#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The compiled-in gate text `name` ("repair-test.txt") of `language`, without
// its final line break: English for "en", Turkish (the default) otherwise.
// Every text exists in both languages, so a missing one is a fault of the
// build and throws.
std::string gateText(std::string_view language, std::string_view name);

}  // namespace lumra::app
