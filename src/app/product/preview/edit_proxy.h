#pragma once

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

#include "app/foundation/host_processes.h"
#include "app/product/preview/preview_host.h"
#include "common/clock.h"

namespace lumra::app {

// How long the edit proxy gets to announce its address.
inline constexpr std::chrono::milliseconds kProxyStartLimit{8000};

// An edit proxy that announced itself and still runs.
struct EditProxy {
    std::string url;
    int pid = 0;
};

struct ProxyLaunch {
    std::string devUrl;    // the development server's own address
    std::string language;  // "en" or "tr", for the edit panel
    std::string sid;       // the edit panel's identity; empty when none was given
};

// Starts the edit proxy in front of an http development server: `node` with
// the proxy script, the server's address, the edit server's port, the
// language and the panel identity. The first of three events decides: the
// proxy announcing its address gives the proxy; the proxy ending first gives
// none; kProxyStartLimit passing gives none, and the silent proxy is ended.
// An https server, a missing edit server or script, or any failure gives none
// too: without a proxy the preview runs on the server's own address. A
// `stop` requested while waiting ends the proxy and gives none.
std::optional<EditProxy> startEditProxy(const HostProcesses& processes, const PreviewHost& host, const Clock& clock,
                                        const ProxyLaunch& launch, std::stop_token stop);

}  // namespace lumra::app
