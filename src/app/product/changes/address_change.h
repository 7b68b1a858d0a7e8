#pragma once

#include <string_view>

namespace lumra::app {

// Whether a change request asks to change the product's published address,
// which lives on the hosting side and not in the product's code. `hostingDomain`
// is the domain under which published products get their addresses (for
// example "lumra.app"); an empty one is never looked for. Requests about an
// address inside the product (a contact page's address, a button's link) are
// not address changes.
bool isAddressChangeRequest(std::string_view request, std::string_view hostingDomain);

}  // namespace lumra::app
