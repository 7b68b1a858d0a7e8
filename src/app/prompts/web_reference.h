#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "app/agent/agent_runner.h"

namespace lumra::app {

// A web page the founder gave as a reference is read in a separate,
// read-only run whose answer is only a description; the build prompt then
// carries that description as untrusted data. The page itself never reaches
// the build agent, which has write and shell access.

// Whether `url` may be inspected at all: "http://" or "https://" (any case)
// followed by at least one character and no white space.
bool isWebReferenceUrl(std::string_view url);

// The prompt of the extraction run for `url`.
std::string webReferencePrompt(std::string_view url, std::string_view language);

// What an extraction run gave: none for a failed run, an empty answer or an
// answer saying the page was unreachable (in either language); otherwise the
// answer, trimmed and cut to 3500 characters.
std::optional<std::string> webReferenceExtraction(const RunResult& run);

// Inspects the page in a one-shot research run in the product folder and
// answers the extraction, or empty. An address that is not http(s) answers
// empty without starting a run. `stop` ends the run's agent at once (the
// answer is then empty).
std::string extractWebReference(AgentRunner& runner, std::string_view url, const std::string& folder,
                                std::string_view language, std::stop_token stop = {});

// The build prompt's section around an extraction (without the empty line
// that separates it from the section before).
std::string webReferenceSection(std::string_view extraction, std::string_view language);

}  // namespace lumra::app
