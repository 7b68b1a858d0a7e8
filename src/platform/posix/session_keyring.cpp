#include "platform/posix/session_keyring.h"

#include <cstdlib>
#include <libsecret/secret.h>

namespace lumra::platform {

// The connection to the service (kept for as long as the keyring is used)
// and the schema that ties our items to the application's identifier.
struct SessionKeyring::Handles {
    ::SecretService* service = nullptr;
    SecretSchema* schema = nullptr;
    ~Handles() {
        if (schema) secret_schema_unref(schema);
        if (service) g_object_unref(service);
    }
};

namespace {

Error takeError(GError* error) {
    Error taken{error && error->message ? error->message : "the Secret Service failed"};
    if (error) g_error_free(error);
    return taken;
}

}  // namespace

std::unique_ptr<SessionKeyring> SessionKeyring::connect(const std::string& identifier) {
    // Without an address GLib would try to launch a bus of its own; a session
    // without one simply has no keyring.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;

    auto handles = std::make_unique<Handles>();
    GError* error = nullptr;
    // Opening a session is a real call to the service, so this fails when
    // nobody on the bus serves secrets.
    handles->service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!handles->service) {
        if (error) g_error_free(error);
        return nullptr;
    }
    handles->schema =
        secret_schema_new(identifier.c_str(), SECRET_SCHEMA_NONE, "name", SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
    return std::unique_ptr<SessionKeyring>(new SessionKeyring(identifier, std::move(handles)));
}

SessionKeyring::SessionKeyring(std::string identifier, std::unique_ptr<Handles> handles)
    : identifier_(std::move(identifier)), handles_(std::move(handles)) {}

SessionKeyring::~SessionKeyring() = default;

Result<std::optional<std::string>> SessionKeyring::lookup(const std::string& name) const {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(handles_->schema, nullptr, &error, "name", name.c_str(), nullptr);
    if (error) return takeError(error);
    if (!secret) return std::optional<std::string>();
    std::optional<std::string> value(secret);
    secret_password_free(secret);  // wipes the copy in libsecret's memory
    return value;
}

Status SessionKeyring::store(const std::string& name, const std::string& value) const {
    GError* error = nullptr;
    const std::string label = identifier_ + " " + name;
    if (!secret_password_store_sync(handles_->schema, SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                    &error, "name", name.c_str(), nullptr))
        return takeError(error);
    return success();
}

Status SessionKeyring::clear(const std::string& name) const {
    GError* error = nullptr;
    // FALSE without an error only means that there was nothing to remove.
    secret_password_clear_sync(handles_->schema, nullptr, &error, "name", name.c_str(), nullptr);
    if (error) return takeError(error);
    return success();
}

}  // namespace lumra::platform
