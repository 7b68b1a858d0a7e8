#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/agent/stream_event.h"
#include "common/enum_names.h"

namespace lumra::app {

// What the agent is doing, shown as the build screen's activity line. The
// stream gives Start to Test; the pipeline sets the others itself.
enum class ActivityKey { Start, Plan, Read, Write, Deps, Run, Test, Heal, Provision, Schema, Review };

// The i18n key of the activity line: "build.activity." and the key's name.
std::string activityTextKey(ActivityKey key);

// The activity a stream record shows, or nothing when the record says
// nothing new (the activity line then keeps what it showed).
std::optional<ActivityKey> activityOf(const StreamEvent& event);

}  // namespace lumra::app

namespace lumra {

// The key as the view knows it.
template <>
struct EnumNames<app::ActivityKey> {
    using K = app::ActivityKey;
    static constexpr std::array<std::pair<K, std::string_view>, 11> table{{
        {K::Start, "start"},
        {K::Plan, "plan"},
        {K::Read, "read"},
        {K::Write, "write"},
        {K::Deps, "deps"},
        {K::Run, "run"},
        {K::Test, "test"},
        {K::Heal, "heal"},
        {K::Provision, "provision"},
        {K::Schema, "schema"},
        {K::Review, "review"},
    }};
};

}  // namespace lumra
