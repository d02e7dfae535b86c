// Certificates for the signature tests, made when a test process first asks for them: a
// trusted root with an intermediate, signers with the faults a signature check must catch,
// and a stranger's root with its own signer.
#pragma once

#include "CertMaker.h"
#include "GufSign.h"

#include <string>

namespace fwtest {

struct SigningPki {
    zemguf::Credential root;         // the trusted authority
    zemguf::Credential intermediate; // issued by root
    zemguf::Credential signer;       // code signing, issued by root
    zemguf::Credential chained;      // code signing, issued by intermediate
    zemguf::Credential expired;      // issued by root, expired yesterday
    zemguf::Credential notYetValid;  // issued by root, valid from next month
    zemguf::Credential serverAuth;   // issued by root, states only serverAuth
    zemguf::Credential anyUse;       // issued by root, states no extended key usage
    zemguf::Credential strangerRoot; // an authority nobody trusts
    zemguf::Credential stranger;     // code signing, issued by strangerRoot

    static const SigningPki& Get();
};

// The identity that signs with `credential` and includes `chain` (PEM, may be empty).
zemguf::SigningIdentity IdentityOf(const zemguf::Credential& credential,
                                   const std::string& chain = "");

// A DER signature in PEM armour, as other tools may write it.
std::string PemArmour(const std::string& der);

} // namespace fwtest
