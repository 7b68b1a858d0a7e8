#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/pipeline/pipeline_state.h"
#include "app/session/background_runner.h"
#include "app/workspace/project_record.h"

namespace lumra::app {

// Loads a saved product into the pipeline as a finished one: the pipeline is
// reset (which ends the earlier product's preview) and takes the record's
// members. The product's specification and changelog are then read again
// from its folder in the background; the spec file, when it has text,
// replaces the stored spec and features, but only if that product is still
// the open one by then. For a product with a backend, `secretNames` reads
// which secrets its server functions need (none given: not read).
using SecretNameScan = std::function<std::vector<std::string>(const std::string& folder)>;
void openSavedProduct(PipelineStore& pipeline, const ProjectRecord& record, const BackgroundRunner& background,
                      SecretNameScan secretNames = {});

}  // namespace lumra::app
