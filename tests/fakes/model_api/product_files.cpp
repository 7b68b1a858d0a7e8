/*
 * Produces the texts of the scripted product: its source files, test scripts, migrations,
 * specification and changelog lines, and the edits a change makes to them. The marker selects the
 * plain page or the one with a backend, and the specification answer, the notes file and the
 * changed notes are all put together by specificationBody() and featureBlock(), so their wording
 * stays in step. Nothing is stored or written to disk here; callers get strings and pass them on
 * as tool input. The fixed texts depend on each other: headingEdits() has to match the page script
 * and the passing test exactly.
 */
#include "product_files.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "product_scenario.h"

namespace lumra::fakes {
namespace {

using nlohmann::json;

// The trailing space belongs to the label, so the folder starts right after the match.
constexpr std::string_view kWorkingFolderLabel = "Primary working directory: ";

// Appends to the list, taking content either as one string or as an array of blocks. Blocks
// without a string "text" are skipped and nested content is not searched, so a label quoted inside
// a tool result's own content is not picked up.
void collectTexts(const json& content, std::vector<std::string>& texts) {
    if (content.is_string()) texts.push_back(content.get<std::string>());
    if (!content.is_array()) return;
    for (const auto& block : content)
        if (block.is_object() && block.contains("text") && block["text"].is_string())
            texts.push_back(block["text"].get<std::string>());
}

// The folder the CLI runs in, as its environment text reports it: in the
// system blocks, a "system" turn or a reminder inside the user message,
// depending on the model. Empty when no text reports it.
std::string workingFolderOf(const json& request) {
    std::vector<std::string> texts;
    // System texts are collected before the messages, so a folder reported there wins over one in
    // a message.
    if (const auto system = request.find("system"); system != request.end()) collectTexts(*system, texts);
    if (const auto messages = request.find("messages"); messages != request.end() && messages->is_array())
        for (const auto& message : *messages)
            if (message.is_object() && message.contains("content")) collectTexts(message["content"], texts);
    for (const auto& text : texts) {
        const auto at = text.find(kWorkingFolderLabel);
        if (at == std::string::npos) continue;
        const auto begin = at + kWorkingFolderLabel.size();
        // Without a newline the length is npos minus begin, still more than what is left, and
        // substr() stops at the end of the text. Trailing spaces and carriage returns are then
        // trimmed: "/work/p \r" becomes "/work/p".
        std::string folder = text.substr(begin, text.find('\n', begin) - begin);
        while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\r')) folder.pop_back();
        // The first text with the label decides, even if nothing is left after trimming;
        // productPath() then falls back to a relative path.
        return folder;
    }
    return {};
}

// The adjacent raw literals join with nothing between them, so the block is a single line of JSON.
// A line break in the source adds no character, and each piece must bring its own commas.
constexpr std::string_view kSpecBlock =
    R"({"backend":false,"archetype":"landing","pwa":false,"multiplayer":false,"entities":[],"storage":false,)"
    R"("payments":false,"auth":[],"admin":false,"feasibility":"full","feasibilityNote":"",)"
    R"("plan":["Sayfayı kur","Testleri yaz","Son dokunuşlar"]})";
constexpr std::string_view kBackendSpecBlock =
    R"({"backend":true,"archetype":"saas","pwa":false,"multiplayer":false,"entities":["note"],"storage":false,)"
    R"("payments":false,"auth":["email"],"admin":false,"feasibility":"full","feasibilityNote":"",)"
    R"("plan":["Sayfayı kur","Testleri yaz","Son dokunuşlar"]})";

// The newline after the closing fence lets the next text start on its own line.
std::string fenced(std::string_view block) { return "```json\n" + std::string(block) + "\n```\n"; }

// One feature as the specification lists it and as the feature list names it.
struct Feature {
    std::string_view name;
    std::string_view description;
};

constexpr Feature kHomePage{"Ana sayfa", "başlık ve karşılama mesajı"};
// Only the description differs from kHomePage. The feature list carries names and no descriptions,
// so a change of heading alone leaves that list as it was.
constexpr Feature kChangedHomePage{"Ana sayfa", "başlık ve “Yeniden hoş geldiniz” karşılaması"};
constexpr Feature kNotes{"Notlar", "her üye yalnızca kendi notlarını görür ve yazar"};
constexpr Feature kTasks{"Görevler", "her üyenin yalnızca kendisinin gördüğü bir görev listesi"};

std::string featureBlock(const std::vector<Feature>& features) {
    // Starting from an explicit array makes an empty feature list come out as [] and not as null.
    // A single feature gives {"features":[{"name":"Ana sayfa","status":"done"}]}.
    json list = json::array();
    for (const auto& feature : features) list.push_back({{"name", feature.name}, {"status", "done"}});
    return fenced(json{{"features", list}}.dump());
}

// The plain-language part of the specification, also the start of LUMRA-SPEC.md.
std::string specificationBody(std::string_view marker, const std::vector<Feature>& features) {
    // One flag picks the title, summary and technology texts, while the feature lines come from
    // the caller; the two agree only if the list was made for the same marker.
    const bool backend = hasBackend(marker);
    std::string body = "# " + std::string(marker) + (backend ? " — Not defteri\n\n" : " — Tanıtım sayfası\n\n");
    body += backend ? "**Özet:** Üyelerin kendi notlarını sakladığı sade bir not defteri.\n\n"
                      "**Hedef kullanıcı:** Notlarını tek yerde toplamak isteyen kişiler.\n\n"
                    : "**Özet:** Ürünü tek sayfada tanıtan sade bir açılış sayfası.\n\n"
                      "**Hedef kullanıcı:** Ürünü ilk kez duyan ziyaretçiler.\n\n";
    body += "**Temel özellikler:**\n";
    for (const auto& feature : features)
        body += "- " + std::string(feature.name) + ": " + std::string(feature.description) + "\n";
    body += backend ? "\n**Önerilen teknoloji:** Tek sayfalık bir web uygulaması; üyelik ve notlar bir "
                      "veritabanında.\n\n"
                      "**Kapsam dışı:** Ödeme ve not paylaşımı.\n\n"
                    : "\n**Önerilen teknoloji:** Tek sayfalık statik bir web sayfası.\n\n"
                      "**Kapsam dışı:** Üyelik, ödeme ve veri saklama.\n\n";
    return body;
}

// The features of the first build. changedSpecification() makes its own list, so a feature added
// here has to be added there too.
std::vector<Feature> builtFeatures(std::string_view marker) {
    if (hasBackend(marker)) return {kHomePage, kNotes};
    return {kHomePage};
}

// No "type" is set, so Node loads the scripts as CommonJS, which their require() calls and
// module.exports depend on.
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

// The greeting line has to stay exactly as headingEdits() spells it, comma included, or the edit
// finds nothing to replace. The empty last element makes join() end the page with a newline.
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

// Paths start from __dirname, so the output does not depend on the folder the script is started
// in, and the recursive mkdir lets a second build run over an existing dist.
constexpr std::string_view kBuildJs = R"(const fs = require("fs");
const path = require("path");
const { renderPage } = require("./src/index.js");

const dist = path.join(__dirname, "dist");
fs.mkdirSync(dist, { recursive: true });
fs.writeFileSync(path.join(dist, "index.html"), renderPage());
console.log("built dist/index.html");
)";

// Calls renderPage() directly, so it passes without a build. A failed assert throws, which ends
// Node with a nonzero exit code.
constexpr std::string_view kPassingTestJs = R"(const assert = require("assert");
const { renderPage } = require("./src/index.js");

const html = renderPage();
assert.ok(html.includes("<title>Ana sayfa</title>"), "the page carries its title");
assert.ok(html.includes("<h1>Hoş geldiniz</h1>"), "the page greets the visitor");
console.log("page tests passed");
)";

// Expects "Merhaba", which neither the first nor the changed greeting contains, so it fails before
// and after a heading change. The first raw literal ends inside the JavaScript string, so that the
// marker becomes the start of the error message.
std::string failingTestJs() {
    return R"(const { renderPage } = require("./src/index.js");

if (!renderPage().includes("<h1>Merhaba</h1>")) {
  console.error(")" +
           std::string(kFailingTestMarker) + R"(: the page does not greet with <h1>Merhaba</h1>");
  process.exit(1);
}
)";
}

// The interval keeps Node's event loop busy, so the process runs until it is killed; the log line
// shows that it did start.
constexpr std::string_view kHangingTestJs = R"(// Waits for something that never comes.
console.log("waiting for the page to answer");
setInterval(() => {}, 1000);
)";

// Each member reads and writes only their own rows; the platform's signed-in
// role may use the table, the anonymous one may not.
constexpr std::string_view kInitMigration = R"sql(-- Members' notes.
create table if not exists public.notes (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null default '',
  body text not null default '',
  created_at timestamptz not null default now()
);

alter table public.notes enable row level security;

create policy "notes_select_own" on public.notes
  for select using (auth.uid() = user_id);
create policy "notes_insert_own" on public.notes
  for insert with check (auth.uid() = user_id);
create policy "notes_update_own" on public.notes
  for update using (auth.uid() = user_id) with check (auth.uid() = user_id);
create policy "notes_delete_own" on public.notes
  for delete using (auth.uid() = user_id);

grant select, insert, update, delete on public.notes to authenticated;
)sql";

// A later migration is applied on its own to a live backend, so it may run
// again after a partial failure: every statement tolerates what it finds.
constexpr std::string_view kTasksMigration = R"sql(-- Each member's task list.
create table if not exists public.tasks (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  done boolean not null default false,
  created_at timestamptz not null default now()
);

alter table public.tasks enable row level security;

drop policy if exists "tasks_select_own" on public.tasks;
create policy "tasks_select_own" on public.tasks
  for select using (auth.uid() = user_id);
drop policy if exists "tasks_insert_own" on public.tasks;
create policy "tasks_insert_own" on public.tasks
  for insert with check (auth.uid() = user_id);
drop policy if exists "tasks_update_own" on public.tasks;
create policy "tasks_update_own" on public.tasks
  for update using (auth.uid() = user_id) with check (auth.uid() = user_id);
drop policy if exists "tasks_delete_own" on public.tasks;
create policy "tasks_delete_own" on public.tasks
  for delete using (auth.uid() = user_id);

grant select, insert, update, delete on public.tasks to authenticated;
)sql";

// public.projects is created by no migration, so the database refuses this.
constexpr std::string_view kBrokenMigration = R"sql(-- Group notes by project.
alter table public.notes add column if not exists project_id uuid references public.projects (id);
)sql";

std::string today() {
    // system_clock counts in UTC, so near midnight the date can differ from the local one.
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    char text[16];
    // A four-digit year gives 10 characters and the terminator, well within the 16; month 3 and
    // day 7 are padded to 03 and 07.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

}  // namespace

// The whole marker must match; a longer text that merely contains it counts as a product without a
// backend.
bool hasBackend(std::string_view marker) { return marker == kBackendProductMarker; }

std::string productSpecification(std::string_view marker) {
    // The SpecBlock appears only in this answer; the LUMRA-SPEC.md of productFiles() has the same
    // body and feature list without it.
    return specificationBody(marker, builtFeatures(marker)) +
           fenced(hasBackend(marker) ? kBackendSpecBlock : kSpecBlock) + "\n" + featureBlock(builtFeatures(marker));
}

// Pass is handled after the switch, so there is a return on every path without a default case.
std::string testScript(TestOutcome outcome) {
    switch (outcome) {
    case TestOutcome::Fail: return failingTestJs();
    case TestOutcome::Hang: return std::string(kHangingTestJs);
    case TestOutcome::Pass: break;
    }
    return std::string(kPassingTestJs);
}

std::vector<ProductFile> productFiles(std::string_view marker, TestOutcome tests) {
    std::vector<ProductFile> files{{"package.json", std::string(kPackageJson)},
                                   {"src/index.js", std::string(kIndexJs)},
                                   {"build.js", std::string(kBuildJs)},
                                   {"test.js", testScript(tests)}};
    // Added before the notes and the changelog to keep the order the header promises: 7 files with
    // a backend, 6 without.
    if (hasBackend(marker)) files.push_back({std::string(kInitMigrationPath), initMigration()});
    const auto features = builtFeatures(marker);
    files.push_back({"LUMRA-SPEC.md", specificationBody(marker, features) + featureBlock(features)});
    files.push_back({"LUMRA-CHANGELOG.md", changelogLine("İlk sürüm")});
    return files;
}

// Expects a relative path without a leading slash: "/work/p" and "test.js" give "/work/p/test.js".
std::string productPath(const nlohmann::json& request, std::string_view relative) {
    const std::string folder = workingFolderOf(request);
    return folder.empty() ? std::string(relative) : folder + "/" + std::string(relative);
}

// Both edits belong together: after the first one alone, the passing test would still look for the
// old heading and fail. The second finds its text only in the passing test script, as the failing
// and hanging ones do not contain that heading.
std::vector<TextEdit> headingEdits() {
    const auto quoted = [](std::string_view greeting) { return "greeting: \"" + std::string(greeting) + "\","; };
    const auto heading = [](std::string_view greeting) { return "<h1>" + std::string(greeting) + "</h1>"; };
    return {{"src/index.js", quoted(kGreeting), quoted(kChangedGreeting)},
            {"test.js", heading(kGreeting), heading(kChangedGreeting)}};
}

// The task list is added on the caller's word alone, whatever the marker; the notes still need the
// backend marker.
std::string changedSpecification(std::string_view marker, bool tasks) {
    std::vector<Feature> features{kChangedHomePage};
    if (hasBackend(marker)) features.push_back(kNotes);
    if (tasks) features.push_back(kTasks);
    return specificationBody(marker, features) + featureBlock(features);
}

// The line carries its own newline, which editSteps() relies on when it removes the last
// character.
std::string changelogLine(std::string_view what) { return today() + " — " + std::string(what) + "\n"; }

std::string initMigration() { return std::string(kInitMigration); }
std::string tasksMigration() { return std::string(kTasksMigration); }
std::string brokenMigration() { return std::string(kBrokenMigration); }

}  // namespace lumra::fakes
