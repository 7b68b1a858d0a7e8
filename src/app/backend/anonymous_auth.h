#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// Whether the product's backend lets visitors sign in as guests: the
// specification asks for guest sign-in, the product is multiplayer, or one
// of its source files (comments aside) calls "signInAnonymously(". The
// sources count because a specification loses its structured block once the
// product is built.
bool wantsAnonymousAuth(std::string_view spec, bool multiplayer, const std::string& folder);

}  // namespace lumra::app
