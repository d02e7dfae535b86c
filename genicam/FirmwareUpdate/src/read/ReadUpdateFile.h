// Reading and checking a whole update file: the two operations of CFirmwareUpdater that need
// no device.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateInfoCollector.h"

#include <string>

namespace GenApi_3_2::Guf {

void ReadUpdateFile(const std::string& gufPath, IFirmwareUpdateInfoCollector& collector,
                    const char* preferredLanguage);

void VerifyUpdateFile(const std::string& gufPath);

} // namespace GenApi_3_2::Guf
