/*
 * Recognises a help prompt by a status heading anywhere in its text and buries the JSON answer in
 * prose, so the client has to find the object itself.
 */
#include "help_scenario.h"

#include <array>
#include <string_view>

#include "model_messages.h"

namespace lumra::fakes {

namespace {

// Matched byte for byte; if the prompt's heading changes, helpReply() returns none.
constexpr std::array<std::string_view, 2> kStatusHeadings{
    "=== THE PRODUCT'S REAL STATUS",
    "=== ÜRÜNÜN GERÇEK DURUMU",
};

}  // namespace

std::optional<ModelReply> helpReply(const nlohmann::json& request, const std::string& prompt) {
    bool help = false;
    for (const auto heading : kStatusHeadings) help = help || prompt.find(heading) != std::string::npos;
    if (!help) return std::nullopt;
    // The marker switches both members: the answer names src/App.tsx and the next step becomes
    // "iterate".
    const bool technical = prompt.find(kHelpTechnicalMarker) != std::string::npos;
    const nlohmann::json answer = {
        {"answer", technical ? "Open src/App.tsx and change the heading there." : kHelpAnswer},
        {"next", technical ? "iterate" : kHelpNext},
    };
    return ModelReply{200, textMessage(request, "I looked at the product. Here is my answer: " + answer.dump() +
                                                    " I hope this helps.")};
}

}  // namespace lumra::fakes
