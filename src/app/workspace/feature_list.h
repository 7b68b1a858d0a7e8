#pragma once

#include <string_view>
#include <vector>

#include "app/workspace/project_record.h"

namespace lumra::app {

// The features of the last feature block in a specification: a fenced JSON
// object whose only member is the list `features`. Names are trimmed and cut
// to 120 characters, nameless entries dropped, a status other than "planned"
// read as "done"; at most 40. No block gives an empty list.
std::vector<Feature> parseFeatureList(std::string_view spec);

// Whether a parsed value is a feature block: an object whose only member is
// the list `features` (the block that ends "LUMRA-SPEC.md").
bool isFeatureBlock(const Json& value);

}  // namespace lumra::app
