// Feeds arbitrary bytes to the reader of the agent's stream-json lines and to
// everything that interprets a parsed line: nothing may crash, and every error
// text must stay valid UTF-8 (it reaches the view).

#include <cstdint>
#include <string_view>
#include "app/agent/activity.h"
#include "app/agent/build_log.h"
#include "app/agent/loop_detector.h"
#include "app/agent/stream_event.h"
#include "common/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumra::app;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    auto event = parseStreamLine(line);
    if (!event.ok()) {
        if (!lumra::isValidUtf8(event.error())) __builtin_trap();
        return 0;
    }
    (void)activityOf(event.value());
    (void)buildLogEntryOf(event.value());
    LoopDetector detector;
    detector.feed(event.value());
    if (const auto* turn = std::get_if<AssistantTurn>(&event.value().payload))
        for (const auto& tool : turn->toolUses)
            if (tool.input.editsJson && !lumra::isValidUtf8(*tool.input.editsJson)) __builtin_trap();
    return 0;
}
