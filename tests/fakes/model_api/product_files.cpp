#include "product_files.h"

#include <chrono>
#include <cstdio>

#include "product_scenario.h"

namespace lumra::fakes {
namespace {

constexpr std::string_view kSpecBlock =
    R"({"backend":false,"archetype":"landing","pwa":false,"multiplayer":false,"entities":[],"storage":false,)"
    R"("payments":false,"auth":[],"admin":false,"feasibility":"full","feasibilityNote":"",)"
    R"("plan":["Sayfayı kur","Testleri yaz","Son dokunuşlar"]})";
constexpr std::string_view kFeatureBlock = R"({"features":[{"name":"Ana sayfa","status":"done"}]})";

std::string fenced(std::string_view block) { return "```json\n" + std::string(block) + "\n```\n"; }

// The plain-language part of the specification, also the start of LUMRA-SPEC.md.
std::string specificationBody(std::string_view marker) {
    return "# " + std::string(marker) +
           " — Tanıtım sayfası\n\n"
           "**Özet:** Ürünü tek sayfada tanıtan sade bir açılış sayfası.\n\n"
           "**Hedef kullanıcı:** Ürünü ilk kez duyan ziyaretçiler.\n\n"
           "**Temel özellikler:**\n"
           "- Ana sayfa: başlık ve karşılama mesajı\n\n"
           "**Önerilen teknoloji:** Tek sayfalık statik bir web sayfası.\n\n"
           "**Kapsam dışı:** Üyelik, ödeme ve veri saklama.\n\n";
}

constexpr std::string_view kPackageJson = R"({
  "name": "fake-product",
  "version": "1.0.0",
  "private": true,
  "scripts": {
    "build": "node build.js",
    "test": "node test.js"
  }
}
)";

constexpr std::string_view kIndexJs = R"(// The page, shared by the build script and the tests.
const page = {
  title: "Ana sayfa",
  greeting: "Hoş geldiniz",
};

function renderPage() {
  return [
    "<!doctype html>",
    '<html lang="tr">',
    `<head><meta charset="utf-8"><title>${page.title}</title></head>`,
    `<body><h1>${page.greeting}</h1></body>`,
    "</html>",
    "",
  ].join("\n");
}

module.exports = { page, renderPage };
)";

constexpr std::string_view kBuildJs = R"(const fs = require("fs");
const path = require("path");
const { renderPage } = require("./src/index.js");

const dist = path.join(__dirname, "dist");
fs.mkdirSync(dist, { recursive: true });
fs.writeFileSync(path.join(dist, "index.html"), renderPage());
console.log("built dist/index.html");
)";

constexpr std::string_view kPassingTestJs = R"(const assert = require("assert");
const { renderPage } = require("./src/index.js");

const html = renderPage();
assert.ok(html.includes("<title>Ana sayfa</title>"), "the page carries its title");
assert.ok(html.includes("<h1>Hoş geldiniz</h1>"), "the page greets the visitor");
console.log("page tests passed");
)";

std::string failingTestJs() {
    return R"(const { renderPage } = require("./src/index.js");

if (!renderPage().includes("<h1>Merhaba</h1>")) {
  console.error(")" +
           std::string(kFailingTestMarker) + R"(: the page does not greet with <h1>Merhaba</h1>");
  process.exit(1);
}
)";
}

constexpr std::string_view kHangingTestJs = R"(// Waits for something that never comes.
console.log("waiting for the page to answer");
setInterval(() => {}, 1000);
)";

std::string today() {
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace

std::string productSpecification(std::string_view marker) {
    return specificationBody(marker) + fenced(kSpecBlock) + "\n" + fenced(kFeatureBlock);
}

std::string testScript(TestOutcome outcome) {
    switch (outcome) {
    case TestOutcome::Fail: return failingTestJs();
    case TestOutcome::Hang: return std::string(kHangingTestJs);
    case TestOutcome::Pass: break;
    }
    return std::string(kPassingTestJs);
}

std::vector<ProductFile> productFiles(std::string_view marker, TestOutcome tests) {
    return {{"package.json", std::string(kPackageJson)},
            {"src/index.js", std::string(kIndexJs)},
            {"build.js", std::string(kBuildJs)},
            {"test.js", testScript(tests)},
            {"LUMRA-SPEC.md", specificationBody(marker) + fenced(kFeatureBlock)},
            {"LUMRA-CHANGELOG.md", today() + " — İlk sürüm\n"}};
}

}  // namespace lumra::fakes
