// Checking the signature of an update file: the CMS structure in META-INF/signature.p7s,
// its digest over package.zip, and the signer's chain to the trusted certificates.
#include "FirmwareUpdate/FirmwareUpdateSignature.h"

#include "read/GufContainer.h"
#include "signature/OpenSslOwned.h"
#include "signature/TrustStore.h"

#include "GCBase/Exception.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <memory>
#include <new>

namespace GenApi_3_2 {

namespace {

using Guf::GufContainer;
using Guf::Owned;

// Prints the name in RFC 2253 form into a memory BIO. The result is "?" when the BIO cannot be
// made or printing fails, and an empty string when nothing was printed.
std::string NameText(const X509_NAME* name) {
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253) < 0) {
        return "?";
    }
    char* data = nullptr;
    // BIO_get_mem_data points into the BIO's own buffer, so the text is copied into a string
    // before out is freed.
    long size = BIO_get_mem_data(out.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string SubjectOf(const X509* certificate) {
    return NameText(X509_get_subject_name(certificate));
}

std::string TimeText(const ASN1_TIME* time) {
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    if (!out || ASN1_TIME_print(out.get(), time) != 1) {
        return "?";
    }
    char* data = nullptr;
    long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

// The reason of libcrypto's latest error, for messages; clears the error queue.
std::string LastErrorText() {
    // ERR_peek_last_error reads the newest error without removing it. The clear that follows keeps
    // old errors out of later messages.
    unsigned long code = ERR_peek_last_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    ERR_clear_error();
    return reason != nullptr ? reason : "unknown error";
}

// A signature that has been read and matched against the package.
struct ReadSignature {
    // cms owns the parsed structure. certificates is a separately owned stack from CMS_get1_certs.
    Owned<CMS_ContentInfo> cms;
    Owned<STACK_OF(X509)> certificates; // every certificate the signature carries
    // Borrowed from certificates, so it is valid only while certificates lives.
    X509* signer = nullptr;             // one of `certificates`
};

// Takes the check by value, so fields already filled, such as packageHash and signerSubject, carry
// over into the refusal.
SGufSignatureCheck Refuse(SGufSignatureCheck check, EGufSignatureStatus status,
                          const std::string& reason) {
    check.status = status;
    check.reason = reason;
    return check;
}

std::string Unreadable(const std::string& file, const std::string& why) {
    return "the signature META-INF/signature.p7s of '" + file + "' cannot be read: " + why;
}

Owned<CMS_ContentInfo> ParseCms(const std::vector<std::uint8_t>& bytes) {
    Owned<BIO> in = Guf::MemoryBio(bytes.data(), bytes.size());
    if (!in) {
        return nullptr;
    }
    // Data that starts with "-----BEGIN" is parsed as PEM, anything else as DER. The size test
    // keeps memcmp within the bytes.
    static const char kPemStart[] = "-----BEGIN";
    bool pem = bytes.size() >= sizeof(kPemStart) - 1 &&
               std::memcmp(bytes.data(), kPemStart, sizeof(kPemStart) - 1) == 0;
    if (pem) {
        return Owned<CMS_ContentInfo>(PEM_read_bio_CMS(in.get(), nullptr, nullptr, nullptr));
    }
    return Owned<CMS_ContentInfo>(d2i_CMS_bio(in.get(), nullptr));
}

// Opens the file and reads its signature, checking the signature's digest over package.zip.
// Fills `read` and returns a check whose status is Intact, or the refusal.
SGufSignatureCheck ReadAndMatch(const std::string& file, ReadSignature& read) {
    SGufSignatureCheck check;
    std::unique_ptr<GufContainer> container;
    try {
        // Any GenericException from opening the container becomes FileUnreadable, with the
        // exception's description as the reason.
        container = std::make_unique<GufContainer>(file);
    } catch (const GenICam_3_2::GenericException& e) {
        return Refuse(check, GufSignature_FileUnreadable, e.GetDescription());
    } catch (const std::bad_alloc&) {
        return Refuse(check, GufSignature_FileUnreadable,
                      "reading '" + file + "' needs more memory than available");
    }
    // packageHash is set before any signature check, so every later refusal still reports it.
    check.packageHash = container->PackageHash();
    if (!container->HasSignature()) {
        return Refuse(check, GufSignature_Unsigned,
                      "'" + file + "' is not signed (it has no META-INF/signature.p7s)");
    }
    if (!container->SignatureReadError().empty()) {
        return Refuse(check, GufSignature_Unreadable,
                      Unreadable(file, container->SignatureReadError()));
    }
    // The queue is cleared before parsing, so any failure reflects this parse only.
    ERR_clear_error();
    read.cms = ParseCms(container->SignatureBytes());
    if (!read.cms) {
        ERR_clear_error();
        return Refuse(check, GufSignature_Unreadable,
                      Unreadable(file, "it is no CMS structure in DER or PEM form"));
    }
    if (OBJ_obj2nid(CMS_get0_type(read.cms.get())) != NID_pkcs7_signed) {
        return Refuse(check, GufSignature_Unreadable, Unreadable(file, "it is no CMS SignedData"));
    }
    if (CMS_is_detached(read.cms.get()) != 1) {
        return Refuse(check, GufSignature_Unreadable,
                      Unreadable(file, "it carries its own content instead of signing "
                                       "package.zip (a detached signature is expected)"));
    }
    STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(read.cms.get());
    // Exactly one SignerInfo is accepted; none or several make the signature Unreadable.
    if (signers == nullptr || sk_CMS_SignerInfo_num(signers) != 1) {
        return Refuse(check, GufSignature_Unreadable,
                      Unreadable(file, "it must have exactly one signer"));
    }
    // CMS_get1_certs returns a new stack that Owned frees. It may be null when the structure
    // carries no certificates, and the loop condition allows for that.
    read.certificates.reset(CMS_get1_certs(read.cms.get()));
    CMS_SignerInfo* signerInfo = sk_CMS_SignerInfo_value(signers, 0);
    for (int i = 0; read.certificates && i < sk_X509_num(read.certificates.get()); ++i) {
        X509* candidate = sk_X509_value(read.certificates.get(), i);
        // cert_cmp returns 0 when the certificate matches the signer info's identifier, and the
        // first match is taken.
        if (CMS_SignerInfo_cert_cmp(signerInfo, candidate) == 0) {
            read.signer = candidate;
            break;
        }
    }
    if (read.signer == nullptr) {
        ERR_clear_error();
        return Refuse(check, GufSignature_Unreadable,
                      Unreadable(file, "it does not include the signer's certificate"));
    }
    // The subject is recorded before CMS_verify, so a PackageMismatch refusal still names the
    // signer.
    check.signerSubject = SubjectOf(read.signer);

    // The digest and the signature value only; who signed is judged against the trust store
    // separately, so that each failure keeps its own reason.
    const std::vector<std::uint8_t>& package = container->PackageBytes();
    Owned<BIO> content = Guf::MemoryBio(package.data(), package.size());
    ERR_clear_error();
    // CMS_NO_SIGNER_CERT_VERIFY skips chain checking here. CMS_BINARY feeds package.zip in
    // unchanged, with no text translation.
    if (!content || CMS_verify(read.cms.get(), read.certificates.get(), nullptr, content.get(),
                               nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        unsigned long code = ERR_peek_last_error();
        int reason = ERR_GET_REASON(code);
        // Only these two reasons mean that the digest or the signature value does not match. Any
        // other failure is reported as an unreadable signature with libcrypto's reason.
        if (reason == CMS_R_CONTENT_VERIFY_ERROR || reason == CMS_R_VERIFICATION_FAILURE) {
            ERR_clear_error();
            return Refuse(check, GufSignature_PackageMismatch,
                          "the signature of '" + file + "' does not match its package.zip");
        }
        return Refuse(check, GufSignature_Unreadable, Unreadable(file, LastErrorText()));
    }
    check.status = GufSignature_Intact;
    return check;
}

SGufSignatureCheck JudgeSigner(const std::string& file, const ReadSignature& read,
                               X509_STORE* trust, SGufSignatureCheck check) {
    // Builds a chain from the signer to the store. The certificates carried in the signature serve
    // only as untrusted intermediates, never as trust anchors.
    Owned<X509_STORE_CTX> context(X509_STORE_CTX_new());
    if (!context ||
        X509_STORE_CTX_init(context.get(), trust, read.signer, read.certificates.get()) != 1) {
        return Refuse(check, GufSignature_Untrusted,
                      "the signer of '" + file + "' cannot be checked: " + LastErrorText());
    }
    if (X509_verify_cert(context.get()) != 1) {
        int error = X509_STORE_CTX_get_error(context.get());
        // The certificate where verification stopped names the failing one. The signer's subject
        // is used when none is reported.
        X509* at = X509_STORE_CTX_get_current_cert(context.get());
        std::string which = at != nullptr ? SubjectOf(at) : check.signerSubject;
        ERR_clear_error();
        // Expired and not-yet-valid certificates both map to CertificateExpired, with the boundary
        // time in the reason. Every other chain error maps to Untrusted.
        if (error == X509_V_ERR_CERT_HAS_EXPIRED && at != nullptr) {
            return Refuse(check, GufSignature_CertificateExpired,
                          "the certificate '" + which + "' in the signature of '" + file +
                              "' expired on " + TimeText(X509_get0_notAfter(at)));
        }
        if (error == X509_V_ERR_CERT_NOT_YET_VALID && at != nullptr) {
            return Refuse(check, GufSignature_CertificateExpired,
                          "the certificate '" + which + "' in the signature of '" + file +
                              "' is not valid before " + TimeText(X509_get0_notBefore(at)));
        }
        return Refuse(check, GufSignature_Untrusted,
                      "the signer '" + check.signerSubject + "' of '" + file +
                          "' is not trusted: " + X509_verify_cert_error_string(error));
    }
    // A certificate that names its uses must name code signing; one that names none may sign.
    std::uint32_t flags = X509_get_extension_flags(read.signer);
    // EXFLAG_XKUSAGE is set when the certificate has an extended key usage extension. This test
    // runs only after the chain has been accepted.
    if ((flags & EXFLAG_XKUSAGE) != 0 &&
        (X509_get_extended_key_usage(read.signer) & XKU_CODE_SIGN) == 0) {
        return Refuse(check, GufSignature_NotCodeSigning,
                      "the certificate of the signer '" + check.signerSubject + "' of '" + file +
                          "' is not for code signing");
    }
    check.status = GufSignature_Trusted;
    return check;
}

} // namespace

// Reads and matches the signature without any trust store, so the best status it returns is
// Intact, never Trusted.
SGufSignatureCheck InspectGufSignature(const GenICam_3_2::gcstring& gufPath) {
    ReadSignature read;
    try {
        return ReadAndMatch(gufPath.str(), read);
    } catch (const std::bad_alloc&) {
        SGufSignatureCheck check;
        return Refuse(check, GufSignature_FileUnreadable,
                      "checking '" + gufPath.str() + "' needs more memory than available");
    }
}

SGufSignatureCheck VerifyGufSignature(const GenICam_3_2::gcstring& gufPath,
                                      const std::vector<std::string>& trustLocations) {
    const std::string file = gufPath.str();
    SGufSignatureCheck check;
    try {
        // An unusable trust setting refuses every file alike, signed or not.
        Guf::TrustLoad trust = Guf::LoadTrust(trustLocations);
        if (!trust.store) {
            return Refuse(check, GufSignature_TrustUnusable,
                          "no update file is trusted: " + trust.error);
        }
        ReadSignature read;
        // Any status other than Intact is returned unchanged, so the signer is judged only when
        // the signature matches its package.
        check = ReadAndMatch(file, read);
        if (check.status != GufSignature_Intact) {
            return check;
        }
        return JudgeSigner(file, read, trust.store.get(), check);
    } catch (const std::bad_alloc&) {
        // check holds whatever was filled in before the allocation failed.
        return Refuse(check, GufSignature_FileUnreadable,
                      "checking '" + file + "' needs more memory than available");
    }
}

} // namespace GenApi_3_2
