#pragma once

#include <string>

#include "common/result.h"

namespace lumra::host {

// Creates the projects root when it is missing and answers it as text, in
// canonical form when it resolves, with anything that is not UTF-8 replaced
// by U+FFFD. Fails with "ev dizini bulunamadı" without a home folder, else
// with the system's text.
Result<std::string> lumra_projects_base();

}  // namespace lumra::host
