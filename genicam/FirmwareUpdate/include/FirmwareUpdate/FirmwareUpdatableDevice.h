// The device an update is applied to, supplied by the caller of ApplyUpdate.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateExport.h"
#include "GCBase/GCString.h"

#include <cstdint>

namespace GenApi_3_2 {

class INodeMap;

class FWUPDATE_API IFirmwareUpdatableDevice {
public:
    virtual ~IFirmwareUpdatableDevice() = default;
    // Opens the device for the update; may throw.
    virtual void PrepareForFirmwareUpdate() = 0;
    // The node map of the opened device; must not be null.
    virtual INodeMap* GetNodeMapOfDeviceToUpdate() = 0;
    // Resets the device, waits until it can be found again, reopens it and returns its new
    // node map (must not be null). Both durations are the file's, 0 when it gives none.
    virtual INodeMap* DeviceResetWhileUpdatingFirmware(std::uint32_t estimatedDurationMs,
                                                       std::uint32_t deviceDiscoveryDelayMs) = 0;
    // Ends the update's use of the device; called after success and after failure.
    virtual void CleanupAfterFirmwareUpdate() = 0;
    // Name of the device for messages; may throw.
    virtual GenICam_3_2::gcstring GetDisplayName() = 0;
};

} // namespace GenApi_3_2
