#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/workspace/product_checks.h"

namespace lumra::app {

// What real tests a product has.
struct TestInventory {
    bool hasTestScript = false;
    std::size_t testFileCount = 0;
    std::size_t testCaseCount = 0;
    bool operator==(const TestInventory&) const = default;
};

// Test files whose cases are counted; each one beyond counts as one case, so
// a huge suite cannot make the inventory slow.
inline constexpr std::size_t kCountedTestFiles = 500;

// Whether `package.json` text declares a real test script: scripts.test is
// a non-blank text without npm's "no test specified" placeholder.
bool declaresTestScript(std::string_view packageJson);

// Whether a file (path relative to the product folder, "/" between segments)
// is a test: a JavaScript or TypeScript file inside a "__tests__", "tests",
// "test", "e2e" or "cypress" folder, or named "*.test.*" / "*.spec.*".
bool isTestFile(std::string_view relativePath);

// The number of test cases (it(...), test(...), it.skip(...), test.each(...))
// in a test file's text, comments not counted.
std::size_t countTestCases(std::string_view source);

TestInventory testInventory(const std::filesystem::path& folder);

// "ok" when the product has a test script, test files and test cases; else
// "hollow" (only the build is verified), which is also written to the build
// log through `logMessage` in `language`.
RegressionSignal regressionSignal(const std::filesystem::path& folder, std::string_view language,
                             const std::function<void(std::string_view message)>& logMessage);

}  // namespace lumra::app
