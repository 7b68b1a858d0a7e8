#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <thread>

namespace lumra::test {

// The one application object of the test program, made on first use on the
// main thread; the mailbox and the store events deliver through its loop.
inline QCoreApplication& qtApplication() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Runs the event loop until `done` answers true, at most `limit`; answers
// what `done` answers at the end.
inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace lumra::test
