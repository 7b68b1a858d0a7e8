#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/result.h"

namespace lumra::platform {

// Where a vault may keep its values.
enum class VaultBackend {
    Automatic,  // the session's keyring when it offers one, else private files
    FilesOnly,  // private files only (tests, and sessions that must not prompt)
};

// Small secrets of the current user (an account token, an API key), each
// under a name, kept where other users cannot read them: in the desktop
// session's keyring when it has one, otherwise in a file of that name in the
// application's data folder, readable by the user alone and replaced
// atomically. A file written while the session had no keyring stays readable,
// and goes away once the keyring takes a new value under its name.
// The data folder is created on every call. Error texts are the system's and
// never contain a value. The vault keeps no value in memory.
class CredentialVault {
public:
    explicit CredentialVault(std::string identifier, VaultBackend backend = VaultBackend::Automatic);
    ~CredentialVault();
    CredentialVault(const CredentialVault&) = delete;
    CredentialVault& operator=(const CredentialVault&) = delete;

    // The value under `name`, or none when nothing is stored.
    Result<std::optional<std::string>> read(const std::string& name);
    // Stores `value` under `name`, replacing the previous one.
    Status write(const std::string& name, const std::string& value);
    // Removes the value under `name`; nothing stored counts as removed.
    Status erase(const std::string& name);

private:
    struct Keyring;
    // The session's keyring, looked for once, at the first call; none when
    // files are used.
    const Keyring* keyring();

    std::string identifier_;
    VaultBackend backend_;
    std::once_flag lookedForKeyring_;
    std::unique_ptr<Keyring> keyring_;
};

}  // namespace lumra::platform
