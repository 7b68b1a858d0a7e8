#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/cloud/session_data.h"
#include "app/pipeline/pipeline_state.h"
#include "app/product/checkup/checkup_result.h"
#include "app/workspace/project_record.h"
#include "common/enum_names.h"

namespace lumra::app {

// What the help assistant is told about the product so that it does not have
// to guess. Every member that is none is unknown and left out of the prompt.
struct AssistantContext {
    std::optional<std::string> productName;  // the first label of the live host name
    // True with a live address, false for a registered product without one.
    std::optional<bool> published;
    // False when the live version lags behind the product's changes; never
    // claimed true, since nothing here proves it current.
    std::optional<bool> liveCurrent;
    std::optional<std::string> liveAddress;
    std::vector<CheckupFinding> findings;
    std::optional<std::string> lastError;  // in plain words, in the interface language
    bool busy = false;                     // a job of the pipeline runs

    bool operator==(const AssistantContext&) const = default;
};

// Everything the assistant reads from outside at one moment.
struct AssistantSituation {
    std::optional<std::string> folder;  // the open product's folder
    AssistantContext context;
    // Whether the Help button is offered: a product with a folder is open and
    // the AI can run.
    bool offered = false;
    std::string language;  // the interface language, "tr" or "en"
};

// The situation from the pipeline, the open product's registry record (null
// when it has none), the sign-in state and the product's last checkup.
AssistantSituation assistantSituation(const PipelineState& state, const ProjectRecord* record,
                                      const SessionData& session, const std::optional<CheckupResult>& checkup,
                                      std::string_view language);

// The questions offered while the conversation is empty, as i18n keys: at
// most three, in a fixed order, each when it fits the product's state.
std::vector<std::string> suggestedQuestions(const AssistantContext& context);

}  // namespace lumra::app
