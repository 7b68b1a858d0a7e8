#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/workspace/project_record.h"

namespace lumra::app {

// An earlier product whose idea resembles a new one.
struct SimilarProject {
    std::string id;
    std::string idea;
    double score = 0;  // 0 to 1
};

// How alike two ideas are: the Jaccard index of the three-character pieces of
// their normalized forms (lower-cased, every run of characters other than
// letters and digits of any script turned into one blank). 0 when either is
// empty after normalizing.
double ideaSimilarity(std::string_view a, std::string_view b);

// The record whose idea is most like `idea`, scoring at least 0.3; the newest
// (first) among equals. None when no record comes that close.
std::optional<SimilarProject> findSimilarProject(std::string_view idea, const std::vector<ProjectRecord>& records);

}  // namespace lumra::app
