/*
 * Pins how a product's tests are found and counted, and when they amount to a regression shield.
 * The first tests check the parts on plain strings: the script declaration, the file names and the
 * case count. The later ones write product folders under a temporary home and check the combined
 * inventory, the signal drawn from it and the line it logs.
 */
#include "app/pipeline/gates/test_inventory.h"

#include <gtest/gtest.h>

#include "product_folder.h"
#include "support/temp_home.h"

namespace lumra::test {
namespace {

// A script counts only if it is text, not blank, and not npm's "no test specified" default, which
// is matched in any case. JSON that does not parse, or whose "scripts" is no object, declares
// nothing.
TEST(TestInventory, ARealTestScriptIsDeclared) {
    const std::vector<std::pair<std::string, bool>> cases{
        {R"({"scripts":{"test":"vitest run"}})", true},
        {R"({"scripts":{"test":"echo \"Error: no test specified\" && exit 1"}})", false},
        {R"({"scripts":{"test":"echo NO TEST SPECIFIED"}})", false},
        {R"({"scripts":{"test":"  "}})", false},
        {R"({"scripts":{"test":true}})", false},
        {R"({"scripts":{"build":"vite build"}})", false},
        {R"({"scripts":"test"})", false},
        {"not json", false},
    };
    for (const auto& [json, declared] : cases) EXPECT_EQ(app::declaresTestScript(json), declared) << json;
}

// Either the folder or the name is enough, but the file must be a script: JSON and Markdown under
// a test folder do not count. Folder names match whole, so "testing" is no test folder, and
// "contest.ts" lacks the dot before "test".
TEST(TestInventory, TestFilesAreFoundByFolderOrName) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"src/__tests__/menu.tsx", true},   {"tests/api.mjs", true},          {"e2e/login.ts", true},
        {"cypress/e2e/cart.cy.js", true},   {"src/menu.test.ts", true},       {"src/menu.spec.jsx", true},
        {"src/cart.test.cts", true},        {"test/fixtures/data.json", false}, {"src/menu.ts", false},
        {"src/testing/menu.ts", false},     {"src/contest.ts", false},        {"tests/README.md", false},
    };
    for (const auto& [path, test] : cases) EXPECT_EQ(app::isTestFile(path), test) << path;
}

// Skipped, focused and parameterised cases count like plain ones, while "fit", "split" and "items"
// do not, although they contain or begin with "it". Comment marks inside strings must be left
// alone: taking the "//" of a URL for a comment would swallow the case behind it.
TEST(TestInventory, CasesAreCountedWithoutComments) {
    const std::vector<std::pair<std::string, std::size_t>> cases{
        {"it('adds', () => {}); test('removes', () => {});", 2},
        {"it.skip('later', () => {}); test.each([1])('n', () => {}); test.only ('x', f)", 3},
        {"// it('commented', f)\n/* test('block', f)\n it('still block', f) */ it('real', f)", 1},
        {"const url = 'http://x'; it('after a url', f)", 1},
        // A "/*" inside a string opens no comment.
        {"const glob = 'src/*'; it('a', f); /* note */ it('b', f)", 2},
        {"fit('focused', f); split('a'); items('b'); describe('suite', f)", 0},
    };
    for (const auto& [source, count] : cases) EXPECT_EQ(app::countTestCases(source), count) << source;
}

// Changes one folder step by step: first a script and a test file whose only case is commented
// out, then a real case, then no test script.
TEST(TestInventory, TheSignalIsHollowWithoutScriptFilesOrCases) {
    TempHome home;
    const auto folder = home.projectsRoot() / "notes";
    std::vector<std::string> log;
    const auto signal = [&] {
        return app::regressionSignal(folder, "en", [&](std::string_view line) { log.emplace_back(line); });
    };

    writeProductFile(folder, "package.json", packageJson(R"("test": "vitest run")"));
    writeProductFile(folder, "src/notes.test.ts", "// it('todo', f)\n");
    EXPECT_EQ(signal(), app::RegressionSignal::Hollow);
    EXPECT_EQ(log, std::vector<std::string>{
                       "[regression] no shield: no tests found in the app (only the build is verified)."});
    // The script is declared and one file is found, but it holds no case, and that alone makes the
    // signal Hollow.
    EXPECT_EQ(app::testInventory(folder), (app::TestInventory{true, 1, 0}));

    writeProductFile(folder, "src/notes.test.ts", "it.skip('saves', f);\n");
    // Its two cases must not show in the inventory below, which stays at one file and one case:
    // installed packages are not the product's own tests.
    writeProductFile(folder, "node_modules/lib/a.test.js", "it('x', f); it('y', f);");
    EXPECT_EQ(signal(), app::RegressionSignal::Ok);
    EXPECT_EQ(app::testInventory(folder), (app::TestInventory{true, 1, 1}));
    // The log still holds only the line from the first call, so an Ok signal logs nothing.
    EXPECT_EQ(log.size(), 1u);

    // The test file with its case is still there, so the missing script alone turns the signal
    // Hollow again.
    writeProductFile(folder, "package.json", packageJson(R"("build": "vite build")"));
    log.clear();
    EXPECT_EQ(app::regressionSignal(folder, "tr", [&](std::string_view line) { log.emplace_back(line); }),
              app::RegressionSignal::Hollow);
    EXPECT_EQ(log,
              std::vector<std::string>{"[regresyon] kalkan yok: üründe test bulunamadı (yalnız derleme doğrulanıyor)."});
}

// Each file holds three cases. The first 500 are read and give 1500, the other two count one each,
// so the total is 1502. All files are alike, so the order in which they are visited does not
// matter. No package.json is written, hence no declared script.
TEST(TestInventory, FilesBeyondTheFirstFiveHundredCountOneCaseEach) {
    TempHome home;
    const auto folder = home.projectsRoot() / "big";
    for (int i = 0; i < 502; ++i) {
        char name[32];
        // The padded number gives 502 distinct names, t000 to t501, and each fits the buffer with
        // its end mark.
        std::snprintf(name, sizeof name, "tests/t%03d.test.js", i);
        writeProductFile(folder, name, "it('a', f); it('b', f); it('c', f);");
    }
    EXPECT_EQ(app::testInventory(folder), (app::TestInventory{false, 502, 500 * 3 + 2}));
}

}  // namespace
}  // namespace lumra::test
