/*
 * Signs an update file. SignGuf finds the outer package.zip member, and SignPackage makes a
 * detached CMS signature over its bytes with the PEM key, certificate and optional chain.
 * WithSignature then rebuilds the outer archive with that signature as its last member. Member
 * names are compared without regard to ASCII case, so PACKAGE.ZIP or Meta-Inf/Signature.P7S also
 * match. OpenSSL failures go through Fail, which adds libcrypto's newest reason and clears its
 * error queue.
 */
#include "GufSign.h"

#include "GufPack.h"
#include "signature/OpenSslOwned.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <stdexcept>

namespace zemguf {

namespace {

using GenApi_3_2::Guf::MemoryBio;
using GenApi_3_2::Guf::Owned;

// Outer member names, always compared through SameName.
const char* const kPackageName = "package.zip";
const char* const kSignatureName = "META-INF/signature.p7s";

[[noreturn]] void Fail(const std::string& what) {
    unsigned long code = ERR_peek_last_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    throw std::runtime_error(what + (reason ? std::string(": ") + reason : std::string()));
}

// Folds ASCII case only: 'A' to 'Z' shift by 32 to 'a' to 'z', while every other byte, including
// UTF-8 bytes, must match exactly.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Collects every PEM certificate of the text in order; `what` names the source in the error raised
// when none is found.
Owned<STACK_OF(X509)> ReadCertificates(const std::string& pem, const char* what) {
    Owned<STACK_OF(X509)> certificates(sk_X509_new_null());
    Owned<BIO> in = MemoryBio(pem.data(), pem.size());
    if (!certificates || !in) {
        Fail("out of memory");
    }
    while (X509* certificate = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
        if (sk_X509_push(certificates.get(), certificate) <= 0) {
            X509_free(certificate);
            Fail("out of memory");
        }
    }
    // The loop ends at the end of the text, which libcrypto records as an error.
    ERR_clear_error();
    if (sk_X509_num(certificates.get()) == 0) {
        throw std::runtime_error(std::string(what) + " holds no PEM certificate");
    }
    return certificates;
}

} // namespace

std::string SignPackage(const std::string& package, const SigningIdentity& identity) {
    // Starts with an empty error queue so that Fail reports a reason from this call and not from
    // an earlier one.
    ERR_clear_error();
    Owned<BIO> keyIn = MemoryBio(identity.keyPem.data(), identity.keyPem.size());
    Owned<EVP_PKEY> key(PEM_read_bio_PrivateKey(keyIn.get(), nullptr, nullptr, nullptr));
    if (!key) {
        Fail("the key is no PEM private key");
    }
    Owned<STACK_OF(X509)> signer = ReadCertificates(identity.certPem, "the certificate file");
    Owned<STACK_OF(X509)> chain;
    if (!identity.chainPem.empty()) {
        chain = ReadCertificates(identity.chainPem, "the chain file");
    }
    // Only the first certificate of the certificate file becomes the signer; the certificates
    // embedded in the signature are those of the chain file.
    X509* certificate = sk_X509_value(signer.get(), 0);
    if (X509_check_private_key(certificate, key.get()) != 1) {
        Fail("the key does not belong to the certificate");
    }
    // Detached keeps the package out of the signature, binary hashes the bytes unchanged, and
    // partial lets CMS_sign return an unfinished structure so the signer can be added with SHA-256
    // before CMS_final hashes the content.
    const unsigned int flags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL;
    Owned<CMS_ContentInfo> cms(CMS_sign(nullptr, nullptr, chain.get(), nullptr, flags));
    if (!cms ||
        CMS_add1_signer(cms.get(), certificate, key.get(), EVP_sha256(), flags) == nullptr) {
        Fail("making the signature");
    }
    Owned<BIO> content = MemoryBio(package.data(), package.size());
    if (!content || CMS_final(cms.get(), content.get(), nullptr, flags) != 1) {
        Fail("signing the package");
    }
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    // The signature is written as DER, not PEM.
    if (!out || i2d_CMS_bio(out.get(), cms.get()) != 1) {
        Fail("writing the signature");
    }
    char* data = nullptr;
    long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string WithSignature(const std::string& guf, const std::string& signature) {
    std::vector<ZipEntry> entries;
    // Drops every existing signature member whatever its case, and marks all other members stored
    // for the rebuild.
    for (ZipEntry& entry : ReadZip(guf)) {
        if (!SameName(entry.name, kSignatureName)) {
            entry.deflate = false;
            entries.push_back(std::move(entry));
        }
    }
    entries.push_back(ZipEntry{kSignatureName, signature, false});
    return MakeZip(entries);
}

std::string SignGuf(const std::string& guf, const SigningIdentity& identity) {
    // The first member named package.zip in any case is signed, over the bytes ReadZip returns for
    // it; WithSignature then reads the archive a second time.
    for (const ZipEntry& entry : ReadZip(guf)) {
        if (SameName(entry.name, kPackageName)) {
            return WithSignature(guf, SignPackage(entry.data, identity));
        }
    }
    throw std::runtime_error("the file has no package.zip");
}

} // namespace zemguf
