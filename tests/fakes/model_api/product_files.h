#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace lumra::fakes {

// The small product the scripted agent builds: a page rendered by a build
// script into dist/index.html and checked by a test script. It has no
// dependencies, so `npm run build` and `npm test` work offline. The backend
// product is the same page with a database schema for members' notes.

// One file, its path relative to the product folder ("/" between segments).
struct ProductFile {
    std::string path;
    std::string content;
};

// Whether the product of `marker` keeps its data in a hosted backend.
bool hasBackend(std::string_view marker);

// The specification the agent answers with: a short Markdown text whose title
// carries `marker`, its SpecBlock and its FeatureBlock.
std::string productSpecification(std::string_view marker);

// How the product's tests end: they pass; they fail (exit 1, naming the
// failing-test marker in their output); or they never end, so a test has the
// time it needs while the product is being checked.
enum class TestOutcome { Pass, Fail, Hang };

std::string testScript(TestOutcome outcome);

// Every file of the product, in the order the build writes them:
// package.json, src/index.js, build.js, test.js, then for the backend
// product supabase/migrations/0001_init.sql, then LUMRA-SPEC.md and
// LUMRA-CHANGELOG.md.
std::vector<ProductFile> productFiles(std::string_view marker, TestOutcome tests);

// Where a product file goes: absolute under the "Primary working directory"
// the CLI reports in `request`, as a real agent writes; relative (which the
// CLI resolves against its folder) when no folder was reported.
std::string productPath(const nlohmann::json& request, std::string_view relative);

// What a change does to the product.

// The page's heading before and after the visible change.
inline constexpr std::string_view kGreeting = "Hoş geldiniz";
inline constexpr std::string_view kChangedGreeting = "Yeniden hoş geldiniz";

// One replacement in a product file, as the Edit tool takes it.
struct TextEdit {
    std::string path;
    std::string oldText;
    std::string newText;
};

// The visible change: the heading in src/index.js, and what test.js expects
// of it, so that the product's tests keep passing.
std::vector<TextEdit> headingEdits();

// LUMRA-SPEC.md after a change: the product's notes with the new heading and,
// when `tasks`, the task list; ending in the feature list.
std::string changedSpecification(std::string_view marker, bool tasks);

// A line of LUMRA-CHANGELOG.md: today's date and `what`.
std::string changelogLine(std::string_view what);

inline constexpr std::string_view kInitMigrationPath = "supabase/migrations/0001_init.sql";
inline constexpr std::string_view kTasksMigrationPath = "supabase/migrations/0002_tasks.sql";
inline constexpr std::string_view kBrokenMigrationPath = "supabase/migrations/0002_broken.sql";

// The migrations: the backend product's first schema (its members' notes),
// a second table added by a change (a task list), and one that PostgreSQL
// refuses because it refers to a table no migration creates.
std::string initMigration();
std::string tasksMigration();
std::string brokenMigration();

}  // namespace lumra::fakes
