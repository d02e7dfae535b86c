// The trust policy for update files: when ZEMCAM_GUF_TRUST names PEM certificates (a bundle
// or a directory of them), only files whose signature one of them vouches for are read.
#pragma once

#include <optional>
#include <string>

#include "FirmwareUpdate/FirmwareUpdateData.h"

namespace ZemCam::Lib {

// The trust setting, or nothing when ZEMCAM_GUF_TRUST is unset or empty.
std::optional<std::string> TrustSetting();

// Checks the file's signature against the trust setting and returns the hash of the package
// whose signature was checked. Raises a GenICam AccessException with the reason when the file
// fails the check or the setting cannot be loaded.
GenApi::SFirmwareUpdatePackageHash RequireTrustedFile(const std::string& file,
                                                      const std::string& trust);

} // namespace ZemCam::Lib
