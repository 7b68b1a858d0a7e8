#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace lumra::fakes {

// What the fake model answers to one POST /v1/messages.
struct ModelReply {
    int status = 200;
    // A Message object on success, an error object otherwise.
    nlohmann::json body;
};

// The scripted model. The behaviour is chosen by a marker in the prompt (the
// last text block of the first user message); the rest of the prompt is
// ignored:
//   FAKE_WRITE <absolute path>   write "hello from fake\n" there with the Write
//                                tool, then answer "FAKE_DONE: file written."
//   FAKE_LOOP <absolute path>    call the Write tool on every turn, never finish
//   FAKE_ERROR <status>          answer every request with that HTTP error
//   FAKE_STEPS <n>               answer with the lines "[LUMRA-STEP 1] …" up to n
//   anything else                answer "FAKE_OK: " and the prompt's first line
// Unknown request members, "system" turns and a list-shaped "system" are
// accepted as they come.
ModelReply scriptedReply(const nlohmann::json& request);

// The prompt of a request: the last text block of its first user message.
std::string promptOf(const nlohmann::json& request);

// `message` as the server-sent events of a streamed answer.
std::string asEventStream(const nlohmann::json& message);

}  // namespace lumra::fakes
