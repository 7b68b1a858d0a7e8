/*
 * Reduces a checkup to one yes or no: a failure counts even beside a result, and having neither
 * asks for nothing.
 */
#include "app/product/screen/section_reports.h"

#include <algorithm>

namespace lumra::app {

bool checkupNeedsAttention(const CheckupState& checkup) {
    if (checkup.failed) return true;
    if (!checkup.result) return false;
    const auto& findings = checkup.result->findings;
    return std::any_of(findings.begin(), findings.end(),
                       [](const CheckupFinding& finding) { return finding.level != CheckupLevel::Ok; });
}

}  // namespace lumra::app
