#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "model_script.h"

namespace lumra::fakes {

// The whole-product scenario: an idea carrying one of these markers makes the
// scripted model answer every run of the pipeline the way a working agent
// would. The specification it writes repeats the marker, so the build and
// review prompts (which embed the specification) carry it on.
inline constexpr std::string_view kProductMarker = "FAKE_PRODUCT";
// The same product, but the build writes a test script that fails and names
// this marker in its output, so the repair prompt (which embeds only that
// output) still carries it.
inline constexpr std::string_view kFailingTestMarker = "FAKE_PRODUCT_FAILTEST";
// With this marker the build never finishes: every turn writes a progress
// file anew, so a test has all the time it needs to stop the build.
inline constexpr std::string_view kSlowBuildMarker = "FAKE_PRODUCT_SLOW";
// The same product, but its tests never end: the pipeline stays in its
// checks until it is stopped.
inline constexpr std::string_view kHangingTestMarker = "FAKE_PRODUCT_HANGTEST";
// A never-ending build like kSlowBuildMarker's whose first turn runs a Bash
// command that leaves two sleeping processes behind and ends: a background
// job (its id in "background-sleep.pid" in the product folder) and one
// detached into a session of its own with setsid ("detached-sleep.pid").
inline constexpr std::string_view kDetachedBuildMarker = "FAKE_PRODUCT_DETACHED";
// The product of kProductMarker, but the answer of one run is held back for
// kHeldAnswerTime, so a test can act while that run is under way: the
// specification's, or the review's.
inline constexpr std::string_view kHeldSpecMarker = "FAKE_PRODUCT_HELDSPEC";
inline constexpr std::string_view kHeldReviewMarker = "FAKE_PRODUCT_HELDREVIEW";
inline constexpr std::chrono::milliseconds kHeldAnswerTime{60'000};
// A product with a hosted backend: its SpecBlock says "backend": true with
// the entity "note", and its build also writes
// supabase/migrations/0001_init.sql (a notes table owned by auth.users rows,
// row level security, own-row policies on auth.uid()).
inline constexpr std::string_view kBackendProductMarker = "FAKE_PRODUCT_BACKEND";

// A change run works on any of the products above (the change prompt embeds
// the current specification, which carries the product's marker). What it
// does is chosen by a marker in the founder's request alone:
//   FAKE_CHANGE_EDIT      Read and Edit src/index.js, so the page's heading
//                         reads "Yeniden hoş geldiniz", and test.js to match;
//                         Read and Write LUMRA-SPEC.md (still carrying the
//                         product's marker, the heading in its notes); a Bash
//                         command appends a dated line to LUMRA-CHANGELOG.md;
//                         no migration. A request without a marker does the
//                         same, so any typed sentence works. On a product
//                         whose heading was already changed the two edits
//                         fail as the CLI reports them and the run goes on.
//   FAKE_CHANGE_TABLE     the same, plus supabase/migrations/0002_tasks.sql
//                         (a tasks table with row level security and own-row
//                         policies, valid on top of 0001_init.sql) and a
//                         "Görevler" feature
//   FAKE_CHANGE_BROKEN    the same as the edit, plus
//                         supabase/migrations/0002_broken.sql, which refers to
//                         a table that does not exist, so PostgreSQL refuses it
//   FAKE_CHANGE_LOOP      writes supabase/migrations/0002_tasks.sql, then the
//                         very same write on every turn until the turns run
//                         out: the app sees a stuck loop after a new migration
// Every change that finishes ends with one business-language sentence, in
// the prompt's language.
inline constexpr std::string_view kChangeEditMarker = "FAKE_CHANGE_EDIT";
inline constexpr std::string_view kChangeTableMarker = "FAKE_CHANGE_TABLE";
inline constexpr std::string_view kChangeBrokenMarker = "FAKE_CHANGE_BROKEN";
inline constexpr std::string_view kChangeLoopMarker = "FAKE_CHANGE_LOOP";

// The runs of the pipeline the scenario tells apart.
enum class ProductRun { Specification, Build, TestRepair, Review, Change, Other };

// Which run a prompt belongs to, by a sentence each prompt kind has in both
// interface languages and no other prompt has:
//   Review          "Critically REVIEW the project in this directory"
//                   / "Bu klasördeki projeyi eleştirel gözle İNCELE"
//   TestRepair      "The TESTS (npm test) of the project in this directory failed"
//                   / "Bu klasördeki projenin TESTLERİ (npm test) başarısız oldu"
//   Build           "Build a WORKING prototype" / "Aşağıdaki spec'e göre ÇALIŞAN bir prototip kur",
//                   and for a continuation "A PARTIAL prototype exists in this directory"
//                   / "Bu klasörde YARIM bir prototip var"
//   Change          "There is already a working prototype in this directory. The founder
//                   wants this change:" / "Bu klasörde zaten çalışan bir prototip var.
//                   Founder şu değişikliği istiyor:" (kChangeSentences)
//   Specification   "HONESTY GATE (feasibility)" / "DÜRÜSTLÜK KAPISI (yapılabilirlik)"
// Anything else (a build repair, a review repair) is Other.
ProductRun productRunOf(std::string_view prompt);

// The answer to a request whose prompt carries kProductMarker: one turn of
// the run productRunOf() recognises (see model_script.h for the turns).
ModelReply productAnswer(const nlohmann::json& request, const std::string& prompt);

}  // namespace lumra::fakes
