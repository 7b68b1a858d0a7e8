#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace lumra::fakes {

// What the fake model answers to one POST /v1/messages.
struct ModelReply {
    int status = 200;
    // A Message object on success, an error object otherwise.
    nlohmann::json body;
    // How long the answer is held back before it is sent (cut short when the
    // fake stops).
    std::chrono::milliseconds hold{};
};

// The scripted model. The behaviour is chosen by a marker in the prompt (the
// last text block of the first user message); the rest of the prompt is
// ignored:
//   FAKE_WRITE <absolute path>   write "hello from fake\n" there with the Write
//                                tool, then answer "FAKE_DONE: file written."
//   FAKE_LOOP <absolute path>    call the Write tool on every turn, never finish
//   FAKE_STUCK <absolute path>   write the same content there on every turn
//   FAKE_NO_MODEL <model>        answer 404 "model: <model>" to requests for
//                                that model, "FAKE_OK: answered without <model>"
//                                to any other
//   FAKE_ERROR <status>          answer every request with that HTTP error
//   FAKE_STEPS <n>               answer with the lines "[LUMRA-STEP 1] …" up to n
// Then, anywhere in the prompt (the founder's idea, and the specification the
// later prompts embed):
//   FAKE_PRODUCT                 the whole-product scenario; the run is told
//                                by its prompt's text (productRunOf() lists
//                                the sentences, in both languages):
//     specification run          a short Markdown specification with a
//                                "landing" SpecBlock (plan of three steps)
//                                and a FeatureBlock, its title carrying the
//                                marker
//     build run (first or        one Write per turn: package.json (build
//     continuation)              "node build.js", test "node test.js", no
//                                dependencies), src/index.js, build.js (writes
//                                dist/index.html), test.js, LUMRA-SPEC.md,
//                                LUMRA-CHANGELOG.md, with "[LUMRA-STEP 1…3]"
//                                in the texts, then a short summary; files go
//                                under the "Primary working directory" the
//                                CLI reports, else relative to its folder
//     test repair run            Read test.js, Write a passing test.js, summary
//     review run                 a text ending in {"verdict":"clean",…}
//     change run                 edits the finished product as the
//                                request's FAKE_CHANGE_* marker asks (see
//                                product_scenario.h), then one sentence
//     any other run              "FAKE_OK"
//   FAKE_PRODUCT_FAILTEST        the same, but the build's test.js fails
//                                (exit 1) naming this marker in its output,
//                                so the test repair prompt carries it
//   FAKE_PRODUCT_BACKEND         the same with a hosted backend: the build
//                                also writes supabase/migrations/0001_init.sql
//   FAKE_PRODUCT_SLOW, FAKE_PRODUCT_DETACHED, FAKE_PRODUCT_HELDSPEC,
//   FAKE_PRODUCT_HELDREVIEW      see product_scenario.h
// The help assistant's run (told by its status heading, in either language)
// answers a plain answer object wrapped in prose; with FAKE_HELP_TECHNICAL in
// the question the answer names a source file instead (help_scenario.h).
//   anything else                answer "FAKE_OK: " and the prompt's first line
// Unknown request members, "system" turns and a list-shaped "system" are
// accepted as they come.
ModelReply scriptedReply(const nlohmann::json& request);

// The prompt of a request: the last text block of its first user message.
std::string promptOf(const nlohmann::json& request);

// `message` as the server-sent events of a streamed answer.
std::string asEventStream(const nlohmann::json& message);

}  // namespace lumra::fakes
