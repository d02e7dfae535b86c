// Receives the progress of an update while ApplyUpdate runs.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateExport.h"
#include "FirmwareUpdate/FirmwareUpdateInfo.h"
#include "FirmwareUpdate/FirmwareUpdateProgressStepType.h"
#include "GCBase/Exception.h"

#include <cstdint>

namespace GenApi_3_2 {

class FWUPDATE_API IFirmwareUpdateProgressObserver {
public:
    virtual ~IFirmwareUpdateProgressObserver() = default;
    // Start of the update with the estimated total duration; an exception aborts the update.
    virtual void OnFirmwareUpdateBegin(const CFirmwareUpdateInfo& info,
                                       std::uint32_t estimatedTotalMs) = 0;
    // Step callbacks; exceptions from them are ignored.
    virtual void OnFirmwareUpdateProgressStepBegin(EFirmwareUpdateProgressStepType step,
                                                   std::uint32_t estimatedMs,
                                                   const char* description) = 0;
    virtual void OnFirmwareUpdateProgressStepPartialProgress(EFirmwareUpdateProgressStepType step,
                                                             double percent) = 0;
    virtual void OnFirmwareUpdateProgressStepEnd(EFirmwareUpdateProgressStepType step,
                                                 std::uint32_t estimatedMs) = 0;
    // End of a successful update; an exception turns it into a failure.
    virtual void OnFirmwareUpdateEnd() = 0;
    // The update failed; called once, before the exception is raised to the caller.
    virtual void OnFirmwareUpdateError(const GenICam_3_2::GenericException& error) = 0;
};

} // namespace GenApi_3_2
