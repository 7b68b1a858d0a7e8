#pragma once

#include <optional>
#include <string_view>

#include "app/pipeline/pipeline_state.h"
#include "app/foundation/key_value_store.h"

namespace lumra::app {

// The record that lets a first build interrupted by closing the program go on
// at the next start: what the build had decided and finished so far, as a
// plain JSON object (no version envelope) under one key.
class ResumeSnapshot {
public:
    static constexpr std::string_view kKey = "lumra.build.resume";

    explicit ResumeSnapshot(KeyValueStore& database) : database_(database) {}

    // Records `state`'s build. Only a build that has a folder, a
    // specification and a client id is worth resuming; for any other state
    // nothing is written. A failed write costs only the resumption, so it is
    // reported as a diagnostic and the build goes on.
    void write(const PipelineState& state);

    // The recorded build as a state holding the recorded members, every other
    // member at its default (the status too: what a restored build shows is
    // the start-up rule's choice). A member of the wrong type, or a value no
    // build writes, reads as its default. None when nothing is stored, when
    // the record is not a JSON object, or when it lacks the folder, the
    // specification or the client id.
    std::optional<PipelineState> read() const;

    // Forgets the recorded build; no record is not an error.
    void remove();

private:
    KeyValueStore& database_;
};

}  // namespace lumra::app
