#include "app/workspace/feature_list.h"

#include <string>

#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::size_t kNameLength = 120;
constexpr std::size_t kMostFeatures = 40;

// The contents of every block between lines of three back-quotes (with an
// optional "json" tag after the opening ones), first to last.
std::vector<std::string_view> fencedBlocks(std::string_view text) {
    std::vector<std::string_view> blocks;
    std::size_t at = 0;
    while (true) {
        const auto open = text.find("```", at);
        if (open == std::string_view::npos) break;
        std::size_t start = open + 3;
        if (text.substr(start, 4) == "json") start += 4;
        const auto close = text.find("```", start);
        if (close == std::string_view::npos) break;
        blocks.push_back(text.substr(start, close - start));
        at = close + 3;
    }
    return blocks;
}

bool isFeatureBlock(const Json& value) {
    return value.is_object() && value.size() == 1 && value.contains("features") && value["features"].is_array();
}

}  // namespace

std::vector<Feature> parseFeatureList(std::string_view spec) {
    const auto blocks = fencedBlocks(spec);
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const Json value = Json::parse(block->begin(), block->end(), nullptr, false);
        if (!isFeatureBlock(value)) continue;
        std::vector<Feature> features;
        for (const auto& entry : value["features"]) {
            if (features.size() == kMostFeatures) break;
            if (!entry.is_object()) continue;
            auto name = entry.find("name");
            if (name == entry.end() || !name->is_string()) continue;
            Feature feature;
            feature.name = firstCodePoints(trimmed(name->get<std::string>()), kNameLength);
            if (feature.name.empty()) continue;
            auto status = entry.find("status");
            feature.status = status != entry.end() && *status == "planned" ? "planned" : "done";
            features.push_back(std::move(feature));
        }
        return features;
    }
    return {};
}

}  // namespace lumra::app
