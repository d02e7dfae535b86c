/*
 * CFirmwareUpdater's reading and verifying entry points convert the gcstring path to std::string
 * and hand it to the update-file reader or verifier. Records found while reading go to the
 * caller's collector.
 */
#include "FirmwareUpdate/FirmwareUpdater.h"

#include "read/ReadUpdateFile.h"

namespace GenApi_3_2 {

void CFirmwareUpdater::ReadFirmwareUpdateInfos(const GenICam_3_2::gcstring& gufPath,
                                               IFirmwareUpdateInfoCollector& collector,
                                               const char* preferredLanguage) {
    Guf::ReadUpdateFile(gufPath.str(), collector, preferredLanguage);
}

void CFirmwareUpdater::VerifyGufFile(const GenICam_3_2::gcstring& gufPath) {
    Guf::VerifyUpdateFile(gufPath.str());
}

} // namespace GenApi_3_2
