#pragma once

#include <functional>
#include <string>

#include "common/result.h"

namespace lumra::app {

// What the account needs from the host: the credential vault's writes and
// the system browser.
struct AccountHost {
    std::function<Status(const std::string& key)> storeAnthropicKey;
    std::function<Status()> clearAnthropicKey;
    std::function<Status(const std::string& token)> storeLumraToken;
    std::function<Status()> clearLumraToken;
    std::function<Status(const std::string& url)> openInBrowser;
};

}  // namespace lumra::app
