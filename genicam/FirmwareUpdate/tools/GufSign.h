// Signing update files: a detached CMS SignedData (DER, SHA-256) over the bytes of the outer
// package.zip member, stored as META-INF/signature.p7s.
#pragma once

#include <string>

namespace zemguf {

struct SigningIdentity {
    std::string keyPem;   // the signer's private key
    std::string certPem;  // the signer's certificate
    std::string chainPem; // intermediate certificates to include; may be empty
};

// The DER signature of `package`. std::runtime_error with the reason on failure (a key that
// does not belong to the certificate, unreadable PEM).
std::string SignPackage(const std::string& package, const SigningIdentity& identity);

// The update file `guf` with its signature member replaced by (or extended with) `signature`.
// Every other member keeps its bytes and its place; every outer member is stored.
std::string WithSignature(const std::string& guf, const std::string& signature);

// WithSignature(guf, SignPackage(package.zip of guf, identity)).
std::string SignGuf(const std::string& guf, const SigningIdentity& identity);

} // namespace zemguf
