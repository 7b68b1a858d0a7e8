/*
 * Judges from the files alone whether a product has real tests; nothing is run here. The inventory
 * reads the test script from package.json, then walks the folder, picks test files by path and
 * counts the cases in their text. The regression signal is drawn from these three findings and
 * needs all of them.
 */
#include "app/pipeline/gates/test_inventory.h"

#include <nlohmann/json.hpp>

#include "app/pipeline/gates/file_text.h"
#include "app/pipeline/gates/fixed_pattern.h"
#include "app/pipeline/gates/folder_walk.h"
#include "app/pipeline/gates/gate_texts.h"
#include "app/pipeline/gates/source_comments.h"
#include "app/workspace/unicode_text.h"
#include "common/utf8.h"

namespace lumra::app {

bool declaresTestScript(std::string_view packageJson) {
    // With exceptions turned off, broken JSON gives a discarded value, which is no object, so it
    // ends as "no test script" on the next line.
    const auto package = nlohmann::json::parse(packageJson, nullptr, false);
    if (!package.is_object()) return false;
    const auto scripts = package.find("scripts");
    if (scripts == package.end() || !scripts->is_object()) return false;
    const auto test = scripts->find("test");
    if (test == scripts->end() || !test->is_string()) return false;
    const std::string script = test->get<std::string>();
    return !trimmed(script).empty() && lowerCased(script).find("no test specified") == std::string::npos;
}

bool isTestFile(std::string_view relativePath) {
    static const JsRegex script = fixedPattern(R"(\.[cm]?[jt]sx?$)");
    // The folder name must fill a whole path segment: "src/tests/a.ts" matches, "src/latest/a.ts"
    // does not.
    static const JsRegex inTestFolder = fixedPattern(R"((?:^|/)(?:__tests__|tests|test|e2e|cypress)/)");
    static const JsRegex testName = fixedPattern(R"(\.(?:test|spec)\.[cm]?[jt]sx?$)");
    return script.test(relativePath) && (inTestFolder.test(relativePath) || testName.test(relativePath));
}

std::size_t countTestCases(std::string_view source) {
    // The word boundary keeps calls such as "submit(" out, and one modifier may stand before the
    // bracket, as in "it.skip(".
    static const JsRegex testCase = fixedPattern(R"(\b(?:it|test)(?:\.\w+)?\s*\()");
    const std::string code = withoutComments(source);
    std::size_t count = 0;
    // Each search starts where the last match ended, so "it(a); test(b);" gives 2.
    for (auto match = testCase.exec(code); match; match = testCase.exec(code, match->end)) ++count;
    return count;
}

TestInventory testInventory(const std::filesystem::path& folder) {
    TestInventory inventory;
    if (const auto package = readFileText(folder / "package.json"))
        inventory.hasTestScript = declaresTestScript(toUtf8Lossy(*package));
    walkProductFolder(folder, [&](std::string_view relativePath, const std::filesystem::path& path) {
        if (!isTestFile(relativePath)) return;
        ++inventory.testFileCount;
        if (inventory.testFileCount > kCountedTestFiles) {
            ++inventory.testCaseCount;
            return;
        }
        const auto text = readFileText(path);
        // A file that cannot be read counts as one case, while a readable one without cases adds
        // nothing.
        inventory.testCaseCount += text ? countTestCases(toUtf8Lossy(*text)) : 1;
    });
    return inventory;
}

RegressionSignal regressionSignal(const std::filesystem::path& folder, std::string_view language,
                             const std::function<void(std::string_view message)>& logMessage) {
    const auto inventory = testInventory(folder);
    if (inventory.hasTestScript && inventory.testFileCount > 0 && inventory.testCaseCount > 0)
        return RegressionSignal::Ok;
    if (logMessage) logMessage(gateText(language, "regression-hollow.txt"));
    return RegressionSignal::Hollow;
}

}  // namespace lumra::app
