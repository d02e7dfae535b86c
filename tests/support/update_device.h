// The two sides of an update applied by the firmware updater to a simulated camera: the
// device side as a program built on the camera library provides it, and an observer that
// writes every callback into the same trace as the device side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FirmwareUpdate/FirmwareUpdatableDevice.h"
#include "FirmwareUpdate/FirmwareUpdateProgressObserver.h"
#include "FirmwareUpdate/FirmwareUpdater.h"
#include "ZemCam/Device.h"
#include "ZemCam/Interface.h"

namespace zemtest {

using UpdateTrace = std::vector<std::string>;

// Opens device 0 of the interface, resets it with DeviceReset, waits and reopens it (3
// attempts, 100 ms apart). Notes "Prepare", "GetNodeMap", "Reset <ms> <ms>", "Cleanup" and
// "GetDisplayName" in the trace.
class UpdatableCamera : public GenApi::IFirmwareUpdatableDevice {
public:
    UpdatableCamera(ZemCam::Interface* iface, UpdateTrace& trace)
        : m_iface(iface), m_trace(trace) {}

    void PrepareForFirmwareUpdate() override;
    GenApi::INodeMap* GetNodeMapOfDeviceToUpdate() override;
    GenApi::INodeMap* DeviceResetWhileUpdatingFirmware(std::uint32_t estimatedDurationMs,
                                                       std::uint32_t discoveryDelayMs) override;
    void CleanupAfterFirmwareUpdate() override;
    GenICam::gcstring GetDisplayName() override;

    // A reset that hands back no node map, as a faulty device side might.
    bool nullAfterReset = false;

private:
    bool Open();

    ZemCam::Interface* m_iface;
    UpdateTrace& m_trace;
    std::unique_ptr<ZemCam::Device> m_device;
};

// Records the callbacks as "Begin 38170", "StepBegin FileUpload 20000 <text>", "Partial
// FileUpload" (once per run of partial reports, whose values go to `percents`), "StepEnd
// FileUpload 20000", "End", "Error <description>".
class TracingObserver : public GenApi::IFirmwareUpdateProgressObserver {
public:
    explicit TracingObserver(UpdateTrace& trace) : m_trace(trace) {}

    void OnFirmwareUpdateBegin(const GenApi::CFirmwareUpdateInfo& info,
                               std::uint32_t totalMs) override;
    void OnFirmwareUpdateProgressStepBegin(GenApi::EFirmwareUpdateProgressStepType step,
                                           std::uint32_t ms, const char* description) override;
    void OnFirmwareUpdateProgressStepPartialProgress(GenApi::EFirmwareUpdateProgressStepType step,
                                                     double percent) override;
    void OnFirmwareUpdateProgressStepEnd(GenApi::EFirmwareUpdateProgressStepType step,
                                         std::uint32_t ms) override;
    void OnFirmwareUpdateEnd() override;
    void OnFirmwareUpdateError(const GenICam::GenericException& error) override;

    std::vector<double> percents;
    // Called at each step's begin and end, e.g. to inject a fault into the step.
    std::function<void(GenApi::EFirmwareUpdateProgressStepType)> onStepBegin;
    std::function<void(GenApi::EFirmwareUpdateProgressStepType)> onStepEnd;

private:
    UpdateTrace& m_trace;
};

// Every record of the update file, read without a preferred language.
std::vector<GenApi::CFirmwareUpdateInfo> ReadUpdateRecords(const std::string& path);

} // namespace zemtest
