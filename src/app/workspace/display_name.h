#pragma once

#include <string>

#include "app/workspace/project_record.h"

namespace lumra::app {

// The name on a product's card and in its header: the words of the live
// address's first label when they make a name (at least six characters once a
// trailing "-<hex id>" is gone), else the idea's first sentence, at most 48
// characters plus "…". Empty when the record has neither.
std::string projectDisplayName(const ProjectRecord& record);

}  // namespace lumra::app
