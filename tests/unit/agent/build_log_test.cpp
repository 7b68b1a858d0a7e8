#include "app/agent/build_log.h"

#include <gtest/gtest.h>

#include "stream_fixture.h"

namespace lumra::test {
namespace {

using namespace app;

const std::string kTextBlock = R"({"type":"text","text":"Now the pages."})";

const auto edit = BuildLogEntry::edit;
const auto create = BuildLogEntry::create;
const auto run = BuildLogEntry::run;
const BuildLogEntry kPlan = BuildLogEntry::plan();
const BuildLogEntry kSearch = BuildLogEntry::search();

TEST(BuildLog, EachRecordAddsItsEntry) {
    struct Case {
        std::string line;
        std::optional<BuildLogEntry> entry;
    };
    const std::vector<Case> cases{
        {assistant(tool("Edit", R"({"file_path":"/home/u/Lumra/shop/src/pages/Home.tsx"})")),
         edit("src/pages/Home.tsx")},
        {assistant(tool("MultiEdit", R"({"file_path":"C:\\Users\\u\\shop\\App\\main.ts"})")), edit("App/main.ts")},
        {assistant(tool("NotebookEdit", R"({"notebook_path":"/w/notes.ipynb"})")), edit("notes.ipynb")},
        {assistant(tool("Edit", R"({"file_path":"///"})")), kPlan},
        {assistant(tool("Edit", R"({"file_path":7})")), kPlan},
        {assistant(tool("Write", R"({"file_path":"/w/shop/package.json","content":"{}"})")),
         create("package.json")},
        {assistant(tool("Write", R"({"notebook_path":"/w/a.ipynb"})")), kPlan},
        {assistant(tool("Bash", R"({"command":"npm run build"})")), run("build")},
        {assistant(tool("Bash", "{}")), run("cmd")},
        {assistant(tool("Grep", R"({"pattern":"x"})")), kSearch},
        {assistant(tool("Glob", R"({"pattern":"*"})")), kSearch},
        {assistant(tool("TodoWrite", "{}")), kPlan},
        {assistant(tool("LS", "{}")), kPlan},
        // Reading shows nothing; the next block decides.
        {assistant(tool("Read", "{}")), std::nullopt},
        {assistant(tool("Read", "{}") + "," + kTextBlock), kPlan},
        {assistant(tool("Read", "{}") + "," + tool("Grep", "{}")), kSearch},
        {assistant(kTextBlock + "," + tool("Write", R"({"file_path":"/w/src/a.ts"})")), create("src/a.ts")},
        {assistant(kTextBlock), kPlan},
        {assistant(""), std::nullopt},
        {R"({"type":"assistant","message":{"content":"text"}})", std::nullopt},
        {R"({"type":"system","subtype":"init"})", std::nullopt},
        {R"({"type":"result","subtype":"success","result":"done"})", std::nullopt},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(buildLogEntryOf(parsed(each.line)), each.entry);
    }
}

TEST(BuildLog, DisplayPathKeepsWhatAUserRecognises) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/home/u/Lumra/shop/src/components/Cart.tsx", "src/components/Cart.tsx"},
        {"/home/u/Lumra/shop/SRC/x.ts", "SRC/x.ts"},
        {"/home/u/Lumra/app/src/main.ts", "app/src/main.ts"},
        {"C:\\shop\\\\public\\logo.svg", "public/logo.svg"},
        {"/w/shop/styles/", "styles"},
        {"/w/shop/vite.config.ts", "vite.config.ts"},
        {"README.md", "README.md"},
        {"/w/library/x.ts", "x.ts"},
        {"", ""},
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(displayPath(path), shown) << path;
}

TEST(BuildLog, CommandLabelNamesWhatACommandDoes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"npm run build", "build"},
        {"cd app && pnpm build", "build"},
        {"npx vite build", "build"},
        {"npx tsc --noEmit", "build"},
        {"yarn run lint", "build"},
        {"NPM RUN BUILD", "build"},
        {"npm run builder", "cmd"},
        {"npx tscx", "cmd"},
        {"npm test", "test"},
        {"npm run test:unit", "test"},
        {"npx vitest run", "test"},
        {"bun run jest", "test"},
        {"npm install && npm run build", "build"},
        {"npm install", "install"},
        {"npm i -D vitest", "test"},
        {"npm ci", "install"},
        {"pnpm add react", "install"},
        {"yarn", "install"},
        {"yarn add zod", "install"},
        {"bun install", "install"},
        {"npm index", "cmd"},
        {"git commit -m x", "git"},
        {"git add -A && git commit -m 'first version'", "git"},
        {"github-cli status", "cmd"},
        {"digit", "cmd"},
        {"ls -la", "cmd"},
        {"", "cmd"},
    };
    for (const auto& [command, label] : cases) EXPECT_EQ(commandLabel(command), label) << command;
}

TEST(BuildLog, PipelineLinesAreTrimmedMessages) {
    EXPECT_EQ(pipelineLogEntry("  [model] retrying with a stronger model…\n"),
              BuildLogEntry::message("[model] retrying with a stronger model…"));
    EXPECT_EQ(pipelineLogEntry(" \t\n"), std::nullopt);
    EXPECT_EQ(pipelineLogEntry(""), std::nullopt);
}

TEST(BuildLog, EntriesNameTheirTexts) {
    EXPECT_EQ(buildLogTextKey(edit("a")), "build.log.edit");
    EXPECT_EQ(buildLogTextKey(create("a")), "build.log.create");
    EXPECT_EQ(buildLogTextKey(run("install")), "build.log.run.install");
    EXPECT_EQ(buildLogTextKey(kSearch), "build.log.search");
    EXPECT_EQ(buildLogTextKey(kPlan), "build.log.plan");
    EXPECT_EQ(buildLogTextKey(BuildLogEntry::message("x")), "");
    EXPECT_EQ(buildLogKindName(BuildLogKind::Message), "message");
}

TEST(BuildLog, KeepsTheNewestEntriesAndShowsTheLast) {
    BuildLog log;
    for (int i = 0; i < 250; ++i) log.add(BuildLogEntry::message(std::to_string(i)));
    ASSERT_EQ(log.entries().size(), kMaxBuildLogEntries);
    EXPECT_EQ(log.entries().front().text, "50");
    EXPECT_EQ(log.entries().back().text, "249");
    const auto shown = log.shown();
    ASSERT_EQ(shown.size(), kShownBuildLogEntries);
    EXPECT_EQ(shown.front().text, "210");
    EXPECT_EQ(shown.back().text, "249");

    BuildLog small;
    small.add(kPlan);
    EXPECT_EQ(small.shown(), std::vector<BuildLogEntry>{kPlan});
}

TEST(BuildLog, CapturedStreamGivesPlanAndCreate) {
    std::vector<BuildLogEntry> entries;
    for (const auto& line : fixtureLines("write_stream.jsonl"))
        if (auto entry = buildLogEntryOf(parsed(line))) entries.push_back(*entry);
    const std::vector<BuildLogEntry> expected{kPlan, create("hello.txt"), kPlan};
    EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace lumra::test
