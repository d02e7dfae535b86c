// Keys and certificates made on the spot (libcrypto): the demonstration authority of the
// samples and the certificates of the signature tests. Nothing here is meant to protect
// anything real.
#pragma once

#include <string>

namespace zemguf {

struct Credential {
    std::string keyPem;  // PKCS #8 private key
    std::string certPem; // X.509 certificate
};

struct CertificateRequest {
    std::string commonName;
    // Validity relative to now, in days (negative: in the past).
    long validFromDays = -1;
    long validToDays = 3650;
    bool authority = false; // a CA that may sign certificates
    // The extended key usage a signer certificate states.
    enum class Use { CodeSigning, ServerAuth, Unstated } use = Use::CodeSigning;
};

// A new EC P-256 key and its certificate, issued by `issuer`, or self-signed when `issuer` is
// null. std::runtime_error on failure.
Credential MakeCredential(const CertificateRequest& request, const Credential* issuer);

} // namespace zemguf
