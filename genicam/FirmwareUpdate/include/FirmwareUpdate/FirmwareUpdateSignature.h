// Signed update files: META-INF/signature.p7s holds a detached CMS SignedData over the exact
// bytes of the outer package.zip member (DER, or PEM), with the signer's certificate and any
// intermediate certificates. These calls check that signature; VerifyGufFile does not.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateData.h"
#include "FirmwareUpdate/FirmwareUpdateExport.h"
#include "GCBase/GCString.h"

#include <string>
#include <vector>

namespace GenApi_3_2 {

enum EGufSignatureStatus {
    GufSignature_Trusted,            // signature matches the package, signer trusted
    GufSignature_Intact,             // matches the package; trust was not asked about
    GufSignature_Unsigned,           // no META-INF/signature.p7s
    GufSignature_Unreadable,         // the signature member is no usable CMS signature
    GufSignature_PackageMismatch,    // the signature is over other bytes than package.zip
    GufSignature_Untrusted,          // no chain from the signer to a trusted certificate
    GufSignature_CertificateExpired, // a certificate of the chain expired or is not yet valid
    GufSignature_NotCodeSigning,     // the signer's certificate states uses without code signing
    GufSignature_TrustUnusable,      // the trust locations cannot be loaded
    GufSignature_FileUnreadable      // the file is no readable update file
};

struct SGufSignatureCheck {
    EGufSignatureStatus status = GufSignature_FileUnreadable;
    // Why the file was refused, naming the file; empty for Trusted and Intact.
    std::string reason;
    // The signer certificate's subject (RFC 2253 form) when the signature could be read.
    std::string signerSubject;
    // SHA-256 of the package.zip bytes that were checked (all zero when the file could not be
    // opened), so that a caller can tie what it reads afterwards to what was checked.
    SFirmwareUpdatePackageHash packageHash{};
};

// Whether the file is signed and whether the signature matches package.zip, without judging
// the signer: Intact, Unsigned, Unreadable, PackageMismatch or FileUnreadable. Throws nothing.
FWUPDATE_API SGufSignatureCheck InspectGufSignature(const GenICam_3_2::gcstring& gufPath);

// The full check against trust anchors: each location is a PEM bundle file or a directory of
// PEM files. The signature must match package.zip, the signer's chain must end at a trusted
// certificate with every certificate within its validity period, and a signer certificate
// that states extended key uses must include code signing. Trusted or the reason for the
// refusal. Throws nothing.
FWUPDATE_API SGufSignatureCheck VerifyGufSignature(const GenICam_3_2::gcstring& gufPath,
                                                   const std::vector<std::string>& trustLocations);

} // namespace GenApi_3_2
