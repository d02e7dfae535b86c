// One run of an update on a device: the device's preparation, the announced phases, every
// step of the procedure with its progress, and the device's cleanup, after success and after
// failure alike.
#pragma once

#include "FirmwareUpdate/FirmwareUpdatableDevice.h"
#include "FirmwareUpdate/FirmwareUpdateInfo.h"
#include "apply/ProgressNotices.h"

#include <cstdint>
#include <map>
#include <string>

namespace GenApi_3_2::Guf {

class GufContainer;

class UpdateRun {
public:
    // `package` is the update's file, already checked to be the one the record was read from.
    UpdateRun(IFirmwareUpdatableDevice& device, const CFirmwareUpdateInfo& info,
              IFirmwareUpdateProgressObserver* observer, const char* preferredLanguage,
              std::string cameraName, const GufContainer& package);

    // Runs the update. On failure the observer gets one error notice, the device is cleaned
    // up, and the original exception is raised again.
    void Execute();

private:
    void Run();
    void CheckPreconditions();
    void AcquireUpdateData();
    void RunStep(const SFirmwareUpdateStep& step);
    void NotifyError(const std::exception_ptr& error);

    IFirmwareUpdatableDevice& m_device;
    const CFirmwareUpdateInfo& m_info;
    const char* m_language;
    std::string m_cameraName;
    const GufContainer& m_package;
    ProgressNotices m_notices;
    INodeMap* m_nodeMap = nullptr;
    // The size of each payload, checked before the first step; the bytes are read again when
    // their step uploads them.
    std::map<std::string, std::uint64_t> m_payloadSizes;
};

// The total the observer is told at the begin: 20 ms for the two checking phases plus every
// step's expected duration, saturated at the largest 32-bit value.
std::uint32_t EstimatedTotalMs(const SFirmwareUpdateProcedure& steps);

} // namespace GenApi_3_2::Guf
