#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/result.h"

namespace lumra::fakes {

// A self-signed certificate for a hosting domain and every name directly
// under it ("<domain>", "*.<domain>", and 127.0.0.1), made with a fresh
// P-256 key. Its PEM lives in a temporary folder of its own, removed with
// the object, so a test's client can trust it; a browser can instead be told
// to accept it by its public key's hash.
class SelfSignedCertificate {
public:
    static Result<std::unique_ptr<SelfSignedCertificate>> make(const std::string& domain);
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    // Still owned by this object.
    X509* certificate() const { return certificate_.get(); }
    EVP_PKEY* key() const { return key_.get(); }

    // The certificate in PEM form.
    const std::filesystem::path& pemPath() const { return pemPath_; }
    // Base64 of the SHA-256 of the DER SubjectPublicKeyInfo: the form
    // chromium's --ignore-certificate-errors-spki-list takes.
    const std::string& spkiHash() const { return spkiHash_; }

private:
    struct FreeCertificate {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };
    struct FreeKey {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };

    SelfSignedCertificate() = default;

    std::unique_ptr<X509, FreeCertificate> certificate_;
    std::unique_ptr<EVP_PKEY, FreeKey> key_;
    std::filesystem::path folder_;
    std::filesystem::path pemPath_;
    std::string spkiHash_;
};

}  // namespace lumra::fakes
