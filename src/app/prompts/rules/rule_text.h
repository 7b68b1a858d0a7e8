#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// The compiled-in rule text `stem` ("premium-ui") of `language`, without its
// final line breaks. Turkish unless the language is "en". A missing text is a
// build fault, so it throws.
std::string ruleText(std::string_view language, std::string_view stem);

// Puts `value` where the text says "{{name}}". A placeholder that stands alone
// on its line and gets an empty value takes its line with it, so optional
// parts leave no blank gap behind.
void fillPlaceholder(std::string& text, std::string_view name, std::string_view value);

}  // namespace lumra::app
