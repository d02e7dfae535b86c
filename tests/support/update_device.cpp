/*
 * Provides the device side and the progress observer of a firmware update run against the camera
 * library. UpdatableCamera holds at most one open Device: PrepareForFirmwareUpdate opens it, the
 * reset closes and reopens it, and CleanupAfterFirmwareUpdate drops it. GetNodeMapOfDeviceToUpdate
 * and the reset therefore rely on Prepare having succeeded first. Both classes append to the same
 * trace, so a test sees the device calls and the observer callbacks in the order they actually
 * happened.
 */
#include "update_device.h"

#include <chrono>
#include <thread>

#include "DeviceImpl.h"
#include "GenApi/INodeMap.h"
#include "GenApi/Pointer.h"

namespace zemtest {

namespace {

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool UpdatableCamera::Open() {
    ZemCam::Result result = ZemCam::UnknownError;
    // A result the constructor leaves untouched stays UnknownError and counts as a failure.
    m_device = std::make_unique<ZemCam::Device>(m_iface, 0, false, &result);
    if (result != ZemCam::OK) {
        // A device that failed to open is dropped, so m_device is non-null only for an opened
        // camera.
        m_device.reset();
        return false;
    }
    return true;
}

void UpdatableCamera::PrepareForFirmwareUpdate() {
    m_trace.push_back("Prepare");
    if (!Open()) {
        GCTHROW(RuntimeException, "the camera cannot be opened");
    }
}

GenApi::INodeMap* UpdatableCamera::GetNodeMapOfDeviceToUpdate() {
    m_trace.push_back("GetNodeMap");
    // Null when Prepare failed or after Cleanup.
    return m_device ? m_device->GetImpl()->GetNodeMap() : nullptr;
}

GenApi::INodeMap*
UpdatableCamera::DeviceResetWhileUpdatingFirmware(std::uint32_t estimatedDurationMs,
                                                  std::uint32_t discoveryDelayMs) {
    m_trace.push_back("Reset " + std::to_string(estimatedDurationMs) + " " +
                      std::to_string(discoveryDelayMs));
    // Needs the device opened by Prepare or by an earlier reset.
    GenApi::CCommandPtr reset(m_device->GetImpl()->GetNodeMap()->GetNode("DeviceReset"));
    if (!reset) {
        GCTHROW(RuntimeException, "the camera has no DeviceReset");
    }
    reset->Execute();
    // The old device stays open through the discovery delay and is closed only after it.
    Sleep(static_cast<int>(discoveryDelayMs));
    m_device.reset();
    // Up to three opens: the first right after the delay, the next two 100 ms apart, which adds at
    // most 200 ms.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            Sleep(100);
        }
        if (Open()) {
            // With nullAfterReset the camera is reopened, but the updater gets no node map.
            return nullAfterReset ? nullptr : m_device->GetImpl()->GetNodeMap();
        }
    }
    GCTHROW(RuntimeException, "the camera did not come back after the reset");
}

void UpdatableCamera::CleanupAfterFirmwareUpdate() {
    m_trace.push_back("Cleanup");
    m_device.reset();
}

GenICam::gcstring UpdatableCamera::GetDisplayName() {
    m_trace.push_back("GetDisplayName");
    // A fixed name, not read from the device.
    return "ZemSim Cam0";
}

void TracingObserver::OnFirmwareUpdateBegin(const GenApi::CFirmwareUpdateInfo&,
                                            std::uint32_t totalMs) {
    m_trace.push_back("Begin " + std::to_string(totalMs));
}

void TracingObserver::OnFirmwareUpdateProgressStepBegin(
    GenApi::EFirmwareUpdateProgressStepType step, std::uint32_t ms, const char* description) {
    m_trace.push_back(std::string("StepBegin ") + GenApi::GetStepTypeName(step) + " " +
                      std::to_string(ms) + " " + description);
    // The hook runs after the entry is recorded, so whatever it does appears after the StepBegin
    // line in the trace.
    if (onStepBegin) {
        onStepBegin(step);
    }
}

void TracingObserver::OnFirmwareUpdateProgressStepPartialProgress(
    GenApi::EFirmwareUpdateProgressStepType step, double percent) {
    const std::string entry = std::string("Partial ") + GenApi::GetStepTypeName(step);
    // Back-to-back partial reports for the same step collapse into one entry. For example, three
    // FileUpload reports in a row give one "Partial FileUpload" line but three values in percents.
    if (m_trace.empty() || m_trace.back() != entry) {
        m_trace.push_back(entry);
    }
    percents.push_back(percent);
}

void TracingObserver::OnFirmwareUpdateProgressStepEnd(GenApi::EFirmwareUpdateProgressStepType step,
                                                      std::uint32_t ms) {
    m_trace.push_back(std::string("StepEnd ") + GenApi::GetStepTypeName(step) + " " +
                      std::to_string(ms));
    if (onStepEnd) {
        onStepEnd(step);
    }
}

void TracingObserver::OnFirmwareUpdateEnd() {
    m_trace.push_back("End");
}

void TracingObserver::OnFirmwareUpdateError(const GenICam::GenericException& error) {
    m_trace.push_back(std::string("Error ") + error.GetDescription());
}

std::vector<GenApi::CFirmwareUpdateInfo> ReadUpdateRecords(const std::string& path) {
    GenApi::CFirmwareUpdater updater;
    GenApi::CFirmwareUpdateDefaultInfoCollector collector;
    // The collector receives the records as ReadFirmwareUpdateInfos reads them, and its list is
    // returned.
    updater.ReadFirmwareUpdateInfos(path.c_str(), collector, nullptr);
    return collector.GetInfos();
}

} // namespace zemtest
