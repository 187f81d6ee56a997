/*
 * Builds a small certificate chain in memory with OpenSSL: a self-signed authority, then a server
 * certificate signed with its key. Both are turned into PEM text, and the authority is also
 * written to a file for code that wants a path. A failed check throws, so a caller never gets a
 * half-filled result.
 */
#include "support/oc_TestCertificates.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace oc::test
{

namespace
{
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

KeyPtr makeKey()
{
    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "key generation");
    return key;
}

// The "hash" and "keyid" values are worked out from cert and issuer through the context, so the
// public key must be set before this is called.
void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed authority; otherwise the result is a server certificate, and
// issuerKey must be the issuer's private key.
CertPtr makeCert(EVP_PKEY* key, const char* commonName, long serial, X509* issuer, EVP_PKEY* issuerKey)
{
    CertPtr cert(X509_new(), &X509_free);
    check(cert != nullptr, "X509_new");
    // The field counts from zero: 2 means X.509 version 3, which extensions need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -24 * 3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Orvane Tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (issuer == nullptr)
    {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    }
    else
    {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        // Taken from the issuer's subject key identifier, so the authority must already carry one.
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers all the fields above. X509_sign returns the
    // signature's size, or 0 on failure.
    check(X509_sign(cert.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

template <typename Writer> std::string toPem(Writer write)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(write(bio.get()) == 1, "PEM");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's own memory, so the text is copied before the BIO is freed.
    return std::string(data, static_cast<size_t>(size));
}

TestCertificates makeCertificates()
{
    KeyPtr caKey = makeKey();
    CertPtr ca = makeCert(caKey.get(), "Orvane Test CA", 1, nullptr, nullptr);
    KeyPtr serverKey = makeKey();
    CertPtr server = makeCert(serverKey.get(), "127.0.0.1", 2, ca.get(), caKey.get());

    TestCertificates result;
    result.caCertPem = toPem([&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); });
    result.serverCertPem = toPem([&](BIO* b) { return PEM_write_bio_X509(b, server.get()); });
    result.serverKeyPem = toPem(
        [&](BIO* b) { return PEM_write_bio_PrivateKey(b, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    // Static, so the folder and the file in it last until the process ends; a plain local would
    // delete them on return.
    static TempDir folder;
    result.caFile = (folder / "orvane-test-ca.pem").string();
    writeFileBytes(result.caFile, result.caCertPem);
    return result;
}
} // namespace

const TestCertificates& testCertificates()
{
    // Built on the first call, even if several threads arrive together. If building throws, the
    // next call tries again.
    static const TestCertificates certificates = makeCertificates();
    return certificates;
}

} // namespace oc::test
