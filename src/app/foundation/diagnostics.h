#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace lumra::app {

// Where diagnostic lines go: one call per line, without the line break.
using DiagnosticSink = std::function<void(const std::string& line)>;

// Writes one diagnostic line for the developer (errors and warnings of the app
// layer, each beginning with "[lumra]" and the area it concerns). The lines go
// to standard error unless a sink was installed. Safe from any thread.
void diagnose(const std::string& line);

// Installs `sink` (an empty one restores standard error) and answers the sink
// it replaces, so a caller can put it back.
DiagnosticSink replaceDiagnosticSink(DiagnosticSink sink);

// What the exception being handled says: its what(), or that it is not a
// standard exception. Only inside a catch block.
std::string currentExceptionText();

// Reports the exception being handled as the diagnostic line
// "[lumra] <area>: <what it says>". Only inside a catch block; never throws.
void reportCurrentException(std::string_view area) noexcept;

// Runs `work`; an exception it lets out is reported as a diagnostic line
// naming `area` instead of ending the thread, and with it the program. For
// work no caller waits on: pool tasks, event-loop callbacks, store listeners.
template <class Work>
void runGuarded(std::string_view area, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        reportCurrentException(area);
    }
}

}  // namespace lumra::app
