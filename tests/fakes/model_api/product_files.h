#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumra::fakes {

// The small product the scripted agent builds: a page rendered by a build
// script into dist/index.html and checked by a test script. It has no
// dependencies, so `npm run build` and `npm test` work offline.

// One file, its path relative to the product folder ("/" between segments).
struct ProductFile {
    std::string path;
    std::string content;
};

// The specification the agent answers with: a short Markdown text whose title
// carries `marker`, its SpecBlock and its FeatureBlock.
std::string productSpecification(std::string_view marker);

// How the product's tests end: they pass; they fail (exit 1, naming the
// failing-test marker in their output); or they never end, so a test has the
// time it needs while the product is being checked.
enum class TestOutcome { Pass, Fail, Hang };

std::string testScript(TestOutcome outcome);

// Every file of the product, in the order the build writes them:
// package.json, src/index.js, build.js, test.js, LUMRA-SPEC.md,
// LUMRA-CHANGELOG.md.
std::vector<ProductFile> productFiles(std::string_view marker, TestOutcome tests);

}  // namespace lumra::fakes
