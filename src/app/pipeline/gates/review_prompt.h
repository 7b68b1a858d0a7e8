#pragma once

#include <string>
#include <string_view>

namespace lumra::app {

// What the product is made of, as far as the review needs to know where to
// look and what not to flag.
struct ReviewTraits {
    bool hasBackend = false;
    bool hasStorage = false;
    bool hasPayments = false;
    bool isMultiplayer = false;
    bool isAdmin = false;
};

// The prompt of the read-only code review: what to look for, the backend
// checks for a product with a backend (with the upload, payment, multiplayer
// and admin notes its traits call for), accessibility and performance, the
// JSON answer with its severity rules, and the specification as context
// (`spec` empty: a note that there is none).
std::string reviewPrompt(std::string_view spec, std::string_view language, const ReviewTraits& traits);

}  // namespace lumra::app
