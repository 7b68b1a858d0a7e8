/*
 * Swaps a recording sink into the app's diagnostics and puts the previous one back on destruction;
 * a mutex guards the lines against threads that report meanwhile.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "app/foundation/diagnostics.h"

namespace lumra::test {

// Collects the app layer's diagnostic lines while the object lives.
class CapturedDiagnostics {
public:
    CapturedDiagnostics()
        : previous_(app::replaceDiagnosticSink([this](const std::string& line) {
              std::lock_guard lock(mutex_);
              lines_.push_back(line);
          })) {}
    ~CapturedDiagnostics() { app::replaceDiagnosticSink(std::move(previous_)); }
    // The installed sink holds this object's address.
    CapturedDiagnostics(const CapturedDiagnostics&) = delete;
    CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    // Declared last, since mutex_ and lines_ must exist before the sink is installed.
    app::DiagnosticSink previous_;
};

}  // namespace lumra::test
