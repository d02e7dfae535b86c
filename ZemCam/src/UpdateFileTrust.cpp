/*
 * Reads the trust setting from ZEMCAM_GUF_TRUST and checks an update file's signature against it,
 * returning the checked package's hash or raising an AccessException.
 */
#include "UpdateFileTrust.h"

#include <cstdlib>

#include "FirmwareUpdate/FirmwareUpdateSignature.h"
#include "GCBase/Exception.h"

namespace ZemCam::Lib {

std::optional<std::string> TrustSetting() {
    const char* value = std::getenv("ZEMCAM_GUF_TRUST");
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

GenApi::SFirmwareUpdatePackageHash RequireTrustedFile(const std::string& file,
                                                      const std::string& trust) {
    const GenApi::SGufSignatureCheck check = GenApi::VerifyGufSignature(file, {trust});
    // Any status but Trusted stops the read, and the check's own reason becomes the exception
    // text.
    if (check.status != GenApi::GufSignature_Trusted) {
        GCTHROW(AccessException, "%s", check.reason.c_str());
    }
    return check.packageHash;
}

} // namespace ZemCam::Lib
