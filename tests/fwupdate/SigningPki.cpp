/*
 * Builds, once per test process, the certificate credentials the signature tests use, and offers
 * helpers that turn a credential into a signing identity and wrap a DER signature in PEM text.
 * Make issues each credential through MakeCredential, passing the issuer's already-built
 * credential, or nullptr for the two roots, so every issuer is made before what it signs. Get
 * keeps the result in a function-local static, so each later call returns the same set.
 */
#include "SigningPki.h"

#include <openssl/evp.h>

#include <vector>

namespace fwtest {

namespace {

using zemguf::CertificateRequest;
using zemguf::MakeCredential;

CertificateRequest Authority(const std::string& name) {
    CertificateRequest request;
    request.commonName = name;
    request.authority = true;
    return request;
}

// Validity is counted in days from now: the defaults, -1 to 365, give a certificate that is
// already valid, while the expired signer ends yesterday (-30 to -1) and the future signer starts
// in 30 days.
CertificateRequest Signer(const std::string& name, long fromDays = -1, long toDays = 365,
                          CertificateRequest::Use use = CertificateRequest::Use::CodeSigning) {
    CertificateRequest request;
    request.commonName = name;
    request.validFromDays = fromDays;
    request.validToDays = toDays;
    request.use = use;
    return request;
}

SigningPki Make() {
    SigningPki pki;
    pki.root = MakeCredential(Authority("Test Root CA"), nullptr);
    pki.intermediate = MakeCredential(Authority("Test Intermediate CA"), &pki.root);
    pki.signer = MakeCredential(Signer("Test Signer"), &pki.root);
    pki.chained = MakeCredential(Signer("Test Chained Signer"), &pki.intermediate);
    pki.expired = MakeCredential(Signer("Test Expired Signer", -30, -1), &pki.root);
    pki.notYetValid = MakeCredential(Signer("Test Future Signer", 30, 365), &pki.root);
    pki.serverAuth = MakeCredential(
        Signer("Test Server", -1, 365, CertificateRequest::Use::ServerAuth), &pki.root);
    pki.anyUse = MakeCredential(Signer("Test Any Use", -1, 365, CertificateRequest::Use::Unstated),
                                &pki.root);
    pki.strangerRoot = MakeCredential(Authority("Stranger Root CA"), nullptr);
    pki.stranger = MakeCredential(Signer("Stranger Signer"), &pki.strangerRoot);
    return pki;
}

} // namespace

const SigningPki& SigningPki::Get() {
    static const SigningPki pki = Make();
    return pki;
}

zemguf::SigningIdentity IdentityOf(const zemguf::Credential& credential, const std::string& chain) {
    return zemguf::SigningIdentity{credential.keyPem, credential.certPem, chain};
}

std::string PemArmour(const std::string& der) {
    // Base64 turns each 3 bytes, rounded up, into 4 characters, and EVP_EncodeBlock adds a
    // terminating NUL, hence the +1: 100 DER bytes need 34 groups, 136 characters and 137 bytes.
    std::vector<unsigned char> text(4 * ((der.size() + 2) / 3) + 1);
    int length = EVP_EncodeBlock(text.data(), reinterpret_cast<const unsigned char*>(der.data()),
                                 static_cast<int>(der.size()));
    std::string armoured = "-----BEGIN CMS-----\n";
    // Splits the text into 64-character lines, so 136 characters become lines of 64, 64 and 8.
    for (int at = 0; at < length; at += 64) {
        armoured.append(reinterpret_cast<const char*>(text.data()) + at,
                        static_cast<std::size_t>(std::min(64, length - at)));
        armoured += "\n";
    }
    return armoured + "-----END CMS-----\n";
}

} // namespace fwtest
