/*
 * Builds a self-signed TLS certificate with OpenSSL and writes it to a temporary folder that lives
 * as long as the object. The factory fills in the fields, adds the extensions, signs, and then
 * derives the key's hash and saves the PEM; signing must follow every change to the certificate
 * because the signature covers them all. Each failing step returns early, and the half-built
 * object then frees whatever it already holds, including the folder if it was created.
 */
#include "standin_certificate.h"

#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <array>
#include <cstdio>

namespace lumra::fakes {
namespace {

namespace fs = std::filesystem;

// In seconds, the unit X509_gmtime_adj takes.
constexpr long kDay = 24L * 60 * 60;

Status addExtension(X509* certificate, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) return fail("cannot make the certificate extension " + value);
    const int added = X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
    X509_EXTENSION_free(extension);
    return added == 1 ? success() : fail("cannot add the certificate extension " + value);
}

// A random positive 63-bit serial: browsers remember certificates by issuer
// and serial, and every stand-in makes a new one.
Status setRandomSerial(X509* certificate) {
    std::array<unsigned char, 8> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return fail("no random bytes for a serial");
    // BN_bin2bn reads the first byte as the most significant, so clearing its top bit limits the
    // number to 63 bits.
    bytes[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
    const bool set = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    return set ? success() : fail("cannot set the certificate's serial");
}

Result<std::string> spkiHashOf(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    // With a null der, OpenSSL allocates the buffer itself, which is why it is released with
    // OPENSSL_free.
    const int length = i2d_PUBKEY(key, &der);
    if (length <= 0) return Error("cannot encode the public key");
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(der, static_cast<std::size_t>(length), digest.data());
    OPENSSL_free(der);
    // Base64 turns every 3 bytes, rounded up, into 4 characters: 32 bytes give 4 * 11 = 44. The
    // terminating zero EVP_EncodeBlock adds falls on the string's own terminator.
    std::string text(4 * ((digest.size() + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), digest.data(), static_cast<int>(digest.size()));
    return text;
}

Status writePem(X509* certificate, const fs::path& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return fail("cannot write " + path.string());
    const bool written = PEM_write_X509(file, certificate) == 1;
    // Closed even when writing failed, and its result counts too, since buffered data may reach
    // the disk only here.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? success() : fail("cannot write " + path.string());
}

}  // namespace

Result<std::unique_ptr<SelfSignedCertificate>> SelfSignedCertificate::make(const std::string& domain) {
    std::unique_ptr<SelfSignedCertificate> made(new SelfSignedCertificate());
    made->key_.reset(EVP_EC_gen("P-256"));
    made->certificate_.reset(X509_new());
    X509* certificate = made->certificate_.get();
    if (!made->key_ || !certificate) return Error("cannot make a key and certificate");

    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(certificate, 2);
    if (auto serial = setRandomSerial(certificate); !serial.ok()) return Error(serial.error());
    // A day back, so a clock a little behind still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -kDay);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 30 * kDay);
    X509_set_pubkey(certificate, made->key_.get());
    // This points into the certificate, so the entry added below changes the subject directly. It
    // must be complete before it is copied as the issuer, because a self-signed certificate needs
    // the two to be equal.
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(domain.c_str()), -1,
                               -1, 0);
    X509_set_issuer_name(certificate, name);
    // The alternative names are what clients match a host against. The wildcard covers one label
    // only, so the bare domain is listed separately.
    for (const auto& [nid, value] : {std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")},
                                     std::pair{NID_key_usage, std::string("critical,digitalSignature,keyCertSign")},
                                     std::pair{NID_ext_key_usage, std::string("serverAuth")},
                                     std::pair{NID_subject_alt_name,
                                               "DNS:" + domain + ",DNS:*." + domain + ",IP:127.0.0.1"}})
        if (auto added = addExtension(certificate, nid, value); !added.ok()) return Error(added.error());
    if (X509_sign(certificate, made->key_.get(), EVP_sha256()) <= 0) return Error("cannot sign the certificate");

    auto hash = spkiHashOf(made->key_.get());
    if (!hash.ok()) return Error(hash.error());
    made->spkiHash_ = std::move(hash).value();

    std::string pattern = (fs::temp_directory_path() / "lumra-certificate-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) return Error("cannot create a folder in " + fs::temp_directory_path().string());
    // Set only once the folder exists; from here on the destructor removes it, also when writing
    // the PEM fails.
    made->folder_ = pattern;
    made->pemPath_ = made->folder_ / "certificate.pem";
    if (auto written = writePem(certificate, made->pemPath_); !written.ok()) return Error(written.error());
    return made;
}

SelfSignedCertificate::~SelfSignedCertificate() {
    // Empty when construction stopped before the folder was made.
    if (folder_.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

}  // namespace lumra::fakes
