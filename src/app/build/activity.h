#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/build/stream_event.h"

namespace lumra::app {

// What the agent is doing, shown as the build screen's activity line. The
// stream gives Start to Test; the pipeline sets the others itself.
enum class ActivityKey { Start, Plan, Read, Write, Deps, Run, Test, Heal, Provision, Schema, Review };

// The key as the view knows it: "start", "plan", "read", …
std::string_view activityKeyName(ActivityKey key);

// The i18n key of the activity line: "build.activity." and the key's name.
std::string activityTextKey(ActivityKey key);

// The activity a stream record shows, or nothing when the record says
// nothing new (the activity line then keeps what it showed).
std::optional<ActivityKey> activityOf(const StreamEvent& event);

}  // namespace lumra::app
