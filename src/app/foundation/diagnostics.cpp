/*
 * Passes diagnostic lines to one process-wide sink, or to standard error when none is set, and
 * puts the exception being handled into words for such a line.
 */
#include "app/foundation/diagnostics.h"

#include <exception>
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
        // Copied so that the sink runs without the lock: a sink that calls diagnose or
        // replaceDiagnosticSink itself would otherwise deadlock.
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

std::string currentExceptionText() {
    try {
        // Rethrows the exception being handled to find out its type; with none being handled, this
        // ends the program.
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an exception that is not a standard exception";
    }
}

void reportCurrentException(std::string_view area) noexcept {
    try {
        diagnose("[lumra] " + std::string(area) + ": " + currentExceptionText());
    } catch (...) {
        // Nothing is left to tell: the line itself could not be written.
    }
}

}  // namespace lumra::app
