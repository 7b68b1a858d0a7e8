#pragma once

#include <functional>
#include <string>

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

}  // namespace lumra::app
