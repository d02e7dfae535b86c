/*
 * Makes an EC P-256 key and an X.509 v3 certificate in memory and returns both as PEM text.
 * MakeCredential does the work. When an issuer is given, it first reads back the issuer's PEM key
 * and certificate with ReadKey and ReadCertificate. It then fills in the certificate with
 * SetRandomSerial and AddExtension, signs it with the issuer's key or its own, and writes key and
 * certificate through memory BIOs that BioText copies out. Every failure goes through Fail, which
 * appends the newest libcrypto reason and empties libcrypto's error queue before throwing
 * std::runtime_error.
 */
#include "CertMaker.h"

#include "signature/OpenSslOwned.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace zemguf {

namespace {

using GenApi_3_2::Guf::MemoryBio;
using GenApi_3_2::Guf::Owned;

// Takes the reason of the newest queued libcrypto error, if there is one, then clears the whole
// queue so a stale error cannot be reported by a later Fail; "signing the certificate" becomes
// "signing the certificate: " plus that reason, or stays bare when nothing was queued.
[[noreturn]] void Fail(const std::string& what) {
    unsigned long code = ERR_peek_last_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    throw std::runtime_error(what + (reason ? std::string(": ") + reason : std::string()));
}

// BIO_get_mem_data hands back a pointer into the BIO and its length, so the bytes are copied into
// the string while the BIO is still alive.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// Parses the issuer's PEM private key from an in-memory BIO; a parse failure throws through Fail,
// so callers never see a null key.
Owned<EVP_PKEY> ReadKey(const std::string& pem) {
    Owned<BIO> in = MemoryBio(pem.data(), pem.size());
    Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    if (!key) {
        Fail("reading the issuer's key");
    }
    return key;
}

Owned<X509> ReadCertificate(const std::string& pem) {
    Owned<BIO> in = MemoryBio(pem.data(), pem.size());
    Owned<X509> certificate(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
        Fail("reading the issuer's certificate");
    }
    return certificate;
}

// Builds the extension from its configuration text, such as "critical,CA:TRUE", with the context
// supplying key identifiers; X509_add_ext stores its own copy, so the built one is freed whether
// or not adding worked, and -1 appends it after any existing extensions.
void AddExtension(X509* certificate, X509V3_CTX* context, int nid, const char* value) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, context, nid, value);
    if (extension == nullptr) {
        Fail(std::string("making the extension ") + OBJ_nid2sn(nid));
    }
    int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    if (added != 1) {
        Fail(std::string("adding the extension ") + OBJ_nid2sn(nid));
    }
}

// Draws 16 random bytes and reads them as a big-endian number; clearing the top bit of the first
// byte keeps the DER integer positive, so the serial has at most 127 bits.
void SetRandomSerial(X509* certificate) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
        Fail("making a serial number");
    }
    bytes[0] &= 0x7f; // a positive number
    BIGNUM* number = BN_bin2bn(bytes, sizeof(bytes), nullptr);
    bool set = number != nullptr &&
               BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate)) != nullptr;
    BN_free(number);
    if (!set) {
        Fail("setting the serial number");
    }
}

} // namespace

Credential MakeCredential(const CertificateRequest& request, const Credential* issuer) {
    // Each credential gets a fresh key; with no issuer, the issuer key and certificate below stay
    // null and the certificate signs itself.
    Owned<EVP_PKEY> key(EVP_EC_gen("P-256"));
    Owned<X509> certificate(X509_new());
    if (!key || !certificate) {
        Fail("making a key");
    }
    Owned<X509> issuerCertificate = issuer ? ReadCertificate(issuer->certPem) : nullptr;
    Owned<EVP_PKEY> issuerKey = issuer ? ReadKey(issuer->keyPem) : nullptr;
    X509* x = certificate.get();
    X509_set_version(x, X509_VERSION_3);
    SetRandomSerial(x);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Zemtec"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(request.commonName.c_str()),
                               -1, -1, 0);
    // A self-signed certificate names its own subject as issuer; an issued one copies the issuer
    // certificate's subject.
    X509_set_issuer_name(x,
                         issuerCertificate ? X509_get_subject_name(issuerCertificate.get()) : name);
    // Days become seconds from now: the defaults -1 and 3650 give a notBefore 86,400 s in the past
    // and a notAfter 315,360,000 s ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), request.validFromDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(x), request.validToDays * 86400L);
    if (X509_set_pubkey(x, key.get()) != 1) {
        Fail("setting the public key");
    }

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Key identifiers are taken from the issuer certificate, or from this certificate itself when
    // it is self-signed.
    X509V3_set_ctx(&context, issuerCertificate ? issuerCertificate.get() : x, x, nullptr, nullptr,
                   0);
    // The subject key identifier must be added before the authority key identifier, because
    // "keyid:always" on a self-signed certificate copies it from this same certificate.
    AddExtension(x, &context, NID_subject_key_identifier, "hash");
    AddExtension(x, &context, NID_authority_key_identifier, "keyid:always");
    if (request.authority) {
        AddExtension(x, &context, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(x, &context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(x, &context, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(x, &context, NID_key_usage, "critical,digitalSignature");
        // Use::Unstated adds no extended key usage at all.
        if (request.use == CertificateRequest::Use::CodeSigning) {
            AddExtension(x, &context, NID_ext_key_usage, "codeSigning");
        } else if (request.use == CertificateRequest::Use::ServerAuth) {
            AddExtension(x, &context, NID_ext_key_usage, "serverAuth");
        }
    }
    // Signs with SHA-256, using the issuer's key or, when self-signed, the new key.
    if (X509_sign(x, issuerKey ? issuerKey.get() : key.get(), EVP_sha256()) <= 0) {
        Fail("signing the certificate");
    }

    Owned<BIO> keyOut(BIO_new(BIO_s_mem()));
    Owned<BIO> certOut(BIO_new(BIO_s_mem()));
    // The private key is written as unencrypted PEM (no cipher given) and the certificate as PEM.
    if (!keyOut || !certOut ||
        PEM_write_bio_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) !=
            1 ||
        PEM_write_bio_X509(certOut.get(), x) != 1) {
        Fail("writing the key and certificate");
    }
    return Credential{BioText(keyOut.get()), BioText(certOut.get())};
}

} // namespace zemguf
