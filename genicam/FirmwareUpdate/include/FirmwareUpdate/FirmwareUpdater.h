// Reads, checks, matches and applies update files (.guf). Not thread-safe; one object may be
// used for any number of files and updates, one after the other.
#pragma once

#include "FirmwareUpdate/FirmwareUpdatableDevice.h"
#include "FirmwareUpdate/FirmwareUpdateExport.h"
#include "FirmwareUpdate/FirmwareUpdateInfo.h"
#include "FirmwareUpdate/FirmwareUpdateInfoCollector.h"
#include "FirmwareUpdate/FirmwareUpdateProgressObserver.h"
#include "GCBase/GCString.h"

namespace GenApi_3_2 {

class INodeMap;

class FWUPDATE_API CFirmwareUpdater {
public:
    CFirmwareUpdater() = default;
    CFirmwareUpdater(const CFirmwareUpdater&) = delete;
    CFirmwareUpdater& operator=(const CFirmwareUpdater&) = delete;

    // Reads every update of the file and hands each to the collector in file order, as soon as
    // it has been read and checked, with its infos chosen for the preferred language (may be
    // null). The first bad update ends the read with an exception after the earlier ones were
    // delivered: FileNotFoundException, FileIOException, FormatException (container or
    // infos), RuntimeException (XML syntax or schema, with line and column).
    void ReadFirmwareUpdateInfos(const GenICam_3_2::gcstring& gufPath,
                                 IFirmwareUpdateInfoCollector& collector,
                                 const char* preferredLanguage = nullptr);

    // Checks the file completely: everything reading checks, every payload present and
    // readable within the size limits, and no META-INF folder without its signature.
    // Throws what reading throws, or FileNotFoundException for a missing payload.
    void VerifyGufFile(const GenICam_3_2::gcstring& gufPath);

    // Whether every condition of the update holds on the device.
    bool FirmwareUpdateMatchesDevice(INodeMap* nodeMapOfOpenDevice,
                                     const CFirmwareUpdateInfo& info);

    // Applies the update to the device, reporting to the observer (may be null).
    void ApplyUpdate(IFirmwareUpdatableDevice* deviceToUpdate, const CFirmwareUpdateInfo& info,
                     IFirmwareUpdateProgressObserver* observer = nullptr,
                     const char* preferredLanguage = nullptr);
};

} // namespace GenApi_3_2
