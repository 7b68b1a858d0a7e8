#include "app/foundation/diagnostics.h"

#include <iostream>
#include <mutex>

namespace lumra::app {
namespace {

std::mutex sinkMutex;
DiagnosticSink currentSink;

}  // namespace

void diagnose(const std::string& line) {
    DiagnosticSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = currentSink;
    }
    if (sink)
        sink(line);
    else
        std::cerr << line << std::endl;
}

DiagnosticSink replaceDiagnosticSink(DiagnosticSink sink) {
    std::lock_guard lock(sinkMutex);
    std::swap(currentSink, sink);
    return sink;
}

}  // namespace lumra::app
