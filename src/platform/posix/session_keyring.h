#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// The desktop session's Secret Service (the keyring that GNOME, KDE and
// others provide), holding the application's secrets as items found by name.
// Calls block until the service answers, which may include the user
// unlocking the keyring. Errors are the service's text.
class SessionKeyring {
public:
    // The keyring of this session, or none when the session offers none: no
    // session bus, or nothing on it serving secrets. Without a bus address
    // this answers at once, without trying to start or find a bus.
    static std::unique_ptr<SessionKeyring> connect(const std::string& identifier);

    ~SessionKeyring();
    SessionKeyring(const SessionKeyring&) = delete;
    SessionKeyring& operator=(const SessionKeyring&) = delete;

    // The secret stored under `name`, or none.
    Result<std::optional<std::string>> lookup(const std::string& name) const;
    // Stores `value` under `name` in the default collection, replacing any
    // earlier one.
    Status store(const std::string& name, const std::string& value) const;
    // Removes the secret under `name`; none there counts as removed.
    Status clear(const std::string& name) const;

private:
    struct Handles;
    explicit SessionKeyring(std::string identifier, std::unique_ptr<Handles> handles);

    std::string identifier_;
    std::unique_ptr<Handles> handles_;
};

}  // namespace lumra::platform
