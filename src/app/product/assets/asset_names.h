#pragma once

#include <set>
#include <string>
#include <string_view>

namespace lumra::app {

// The file name a picked image gets in the product's public/assets folder.
// Its last path segment (split at "/" and "\"; "asset" when empty) is cut at
// its last ".": the part before is lower-cased and decomposed (NFKD), every
// run of characters other than a-z and 0-9 becomes "-" (so an accented letter
// leaves a "-" after its base letter: "Çiçek" is "c-ic-ek"), "-" is trimmed
// from both ends, and it is cut to 40 characters ("asset" when nothing is
// left); the part after is lower-cased and keeps only a-z and 0-9. The name
// is the first part, then "." and the second when there is one.
std::string assetFileName(std::string_view pickedPath);

// assetFileName() made unique among `taken`: a taken name gets "-2", "-3", …
// before its extension. The name returned is added to `taken`. Names are
// compared exactly, as the file system compares them on Linux.
std::string claimAssetName(std::string_view pickedPath, std::set<std::string>& taken);

// True for "/assets/" followed by a name made only of what asset names are
// made of: the reference a copied image is known by, never a path elsewhere.
bool isAssetReference(std::string_view reference);

// "/assets/" + `name`.
std::string assetReference(std::string_view name);

}  // namespace lumra::app
