#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "common/result.h"

namespace lumra::host {

class WebBridge;

// A picture of a web page as the user would see it first: `address` loaded
// in a window that is never shown (1280 × 800, an off-the-record profile, no
// web channel, no navigation away from the address's origin), taken as PNG
// bytes shortly after it finished loading. A failed load, a page that does
// not finish in time and a picture of one colour only are errors. Callable
// from a worker thread (the page lives on the main thread meanwhile); never
// from the main thread, which must stay free to load the page. `cancel`
// ends the wait early (the application is closing).
using PageCapturer = std::function<Result<std::string>(const std::string& address, std::stop_token cancel)>;
PageCapturer offscreenPageCapturer(WebBridge& bridge);

}  // namespace lumra::host
