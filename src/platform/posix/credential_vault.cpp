/*
 * Stores named secrets in the session keyring when one can be reached, and otherwise in private
 * files in the application's data folder. Each operation finds the folder first, even if the
 * keyring then answers, because the file copy is the fallback for reading and has to be cleared by
 * the other two.
 */
#include "platform/credential_vault.h"

#include "platform/app_data_folder.h"
#include "platform/posix/private_files.h"
#include "platform/posix/session_keyring.h"

namespace lumra::platform {

struct CredentialVault::Keyring {
    std::unique_ptr<SessionKeyring> session;
};

CredentialVault::CredentialVault(std::string identifier, VaultBackend backend)
    : identifier_(std::move(identifier)), backend_(backend) {}

CredentialVault::~CredentialVault() = default;

const CredentialVault::Keyring* CredentialVault::keyring() {
    // The connection is tried once per vault. If it fails, keyring_ stays null and this vault
    // keeps to files.
    std::call_once(lookedForKeyring_, [this] {
        if (backend_ == VaultBackend::FilesOnly) return;
        if (auto session = SessionKeyring::connect(identifier_)) keyring_.reset(new Keyring{std::move(session)});
    });
    return keyring_.get();
}

Result<std::optional<std::string>> CredentialVault::read(const std::string& name) {
    auto folder = appDataFolder(identifier_);
    if (!folder) return fail(folder.error());
    if (const auto* ring = keyring()) {
        auto stored = ring->session->lookup(name);
        // An error or a found value ends the search. Only a keyring that lacks the name leads on
        // to the file, which may date from a session without a keyring.
        if (!stored || stored.value()) return stored;
    }
    return readPrivateFile(folder.value(), name);
}

Status CredentialVault::write(const std::string& name, const std::string& value) {
    auto folder = appDataFolder(identifier_);
    if (!folder) return fail(folder.error());
    if (const auto* ring = keyring()) {
        // A failed store returns before the file copy is touched, so the older value survives.
        if (auto stored = ring->session->store(name, value); !stored) return stored;
        // The keyring holds the value now; a plain copy from a session
        // without one must not linger.
        return removePrivateFile(folder.value(), name);
    }
    return writePrivateFile(folder.value(), name, value);
}

Status CredentialVault::erase(const std::string& name) {
    auto folder = appDataFolder(identifier_);
    if (!folder) return fail(folder.error());
    if (const auto* ring = keyring()) {
        // Clearing the keyring alone is not enough, since read would then find the file copy.
        if (auto cleared = ring->session->clear(name); !cleared) return cleared;
    }
    return removePrivateFile(folder.value(), name);
}

}  // namespace lumra::platform
