#pragma once

#include <QApplication>
#include <QThread>
#include <functional>
#include <future>
#include <memory>

#include "host/shell/web_bridge.h"

namespace lumra::host {

// Runs `ask` (a native dialog) on the main thread and waits for its answer.
// On the main thread it runs at once; from a worker it is posted and the
// worker waits. When the window is going away and the work is dropped, the
// answer is `fallback`.
template <class T>
T askOnMainThread(WebBridge& bridge, std::function<T()> ask, T fallback) {
    if (QThread::currentThread() == QApplication::instance()->thread()) return ask();
    auto answer = std::make_shared<std::promise<T>>();
    auto answered = answer->get_future();
    // Work dropped before it ran breaks the promise.
    if (!bridge.postToMain([answer, ask = std::move(ask)] { answer->set_value(ask()); })) return fallback;
    answer.reset();
    try {
        return answered.get();
    } catch (const std::future_error&) {
        return fallback;
    }
}

}  // namespace lumra::host
