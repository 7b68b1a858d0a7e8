/*
 * Searches a specification's fenced blocks from last to first and turns the first that parses as a
 * feature block into a list. Blocks with broken JSON or another shape are passed over, so other
 * samples may stand before or after it.
 */
#include "app/workspace/feature_list.h"

#include <string>

#include "app/workspace/fenced_blocks.h"
#include "app/workspace/unicode_text.h"

namespace lumra::app {

namespace {

constexpr std::size_t kFeatureNameLength = 120;
constexpr std::size_t kMostFeatures = 40;

}  // namespace

bool isFeatureBlock(const Json& value) {
    return value.is_object() && value.size() == 1 && value.contains("features") && value["features"].is_array();
}

std::vector<Feature> parseFeatureList(std::string_view spec) {
    const auto blocks = fencedBlocks(spec);
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        // Parsing with exceptions off gives a discarded value for bad JSON, which fails the object
        // test below.
        const Json value = Json::parse(block->content.begin(), block->content.end(), nullptr, false);
        if (!isFeatureBlock(value)) continue;
        std::vector<Feature> features;
        for (const auto& entry : value["features"]) {
            // The limit counts kept features, so skipped entries do not use it up.
            if (features.size() == kMostFeatures) break;
            if (!entry.is_object()) continue;
            auto name = entry.find("name");
            if (name == entry.end() || !name->is_string()) continue;
            Feature feature;
            feature.name = firstCodePoints(trimmed(name->get<std::string>()), kFeatureNameLength);
            if (feature.name.empty()) continue;
            auto status = entry.find("status");
            // Anything else, a missing status included, keeps the default Done.
            if (status != entry.end() && *status == "planned") feature.status = FeatureStatus::Planned;
            features.push_back(std::move(feature));
        }
        return features;
    }
    return {};
}

}  // namespace lumra::app
