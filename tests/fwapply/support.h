// Shared by the update-applying tests: the simulated producer (dlopen) with one ZC-2040M
// camera, an updatable device over a ZemCam::Device, an observer that records every callback
// into the same trace, and update files made on the fly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FirmwareUpdate/FirmwareUpdatableDevice.h"
#include "FirmwareUpdate/FirmwareUpdateProgressObserver.h"
#include "FirmwareUpdate/FirmwareUpdater.h"
#include "ZemCam/Device.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Transport.h"
#include "ZemSim/ZemSimControl.h"
#include "tempdir.h"

namespace fwapply {

// The simulated producer, loaded with the scenario of one ZC-2040M camera running 1.0.0
// (firmware 1.0.0.100) with a short down-time, and a transport and interface open on it.
class SimRig {
public:
    explicit SimRig(const std::string& cameraExtra = "");
    ~SimRig();
    SimRig(const SimRig&) = delete;
    SimRig& operator=(const SimRig&) = delete;

    bool Ok() const { return m_interface != nullptr; }
    ZemCam::Interface* Iface() const { return m_interface.get(); }

    void SetFaults(const std::string& json) const;
    void SetLinkTiming(std::uint64_t latencyUs, std::uint64_t bytesPerSecond) const;
    ZemSimCounters Counters() const;
    void ResetCounters() const;
    // Waits (up to 3 s) until the camera runs, then opens it and reads the feature.
    std::string ReadFeature(const char* name) const;

private:
    template <typename Fn>
    Fn Symbol(const char* name) const;

    void* m_handle = nullptr;
    std::unique_ptr<ZemCam::Transport> m_transport;
    std::unique_ptr<ZemCam::Interface> m_interface;
};

using Trace = std::vector<std::string>;

// The device side of an update, as a program built on the camera library provides it: opens
// the camera, resets it with DeviceReset, waits and reopens it (3 attempts, 100 ms apart).
class SimDevice : public GenApi::IFirmwareUpdatableDevice {
public:
    SimDevice(ZemCam::Interface* iface, Trace& trace) : m_iface(iface), m_trace(trace) {}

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
    Trace& m_trace;
    std::unique_ptr<ZemCam::Device> m_device;
};

// Records the callbacks as "Begin 38170", "StepBegin FileUpload 20000 <text>", "Partial
// FileUpload" (once per run of partial reports, whose values go to `percents`), "StepEnd
// FileUpload 20000", "End", "Error <description>".
class Recorder : public GenApi::IFirmwareUpdateProgressObserver {
public:
    explicit Recorder(Trace& trace) : m_trace(trace) {}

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
    Trace& m_trace;
};

// A valid firmware image for the simulated camera.
std::string MakeImage(const std::string& model, const std::string& deviceVersion,
                      const std::string& firmwareVersion, std::size_t payloadSize = 8192);

// Writes an update file `name` into `dir` and returns its path.
std::string WriteGuf(const zemtest::TempDir& dir, const std::string& name,
                     const std::string& controlXml,
                     const std::vector<std::pair<std::string, std::string>>& payloads);

// Control.xml with the given procedures and updates (element text, namespace added).
std::string ControlXml(const std::string& body);

// Every record of the file, read without a preferred language.
std::vector<GenApi::CFirmwareUpdateInfo> ReadRecords(const std::string& path);

// Applies `record` to the rig's camera and returns the trace; `error` receives the
// description of the exception ApplyUpdate raised ("" when it returned).
struct ApplyOutcome {
    Trace trace;
    std::vector<double> percents;
    bool failed = false;
    std::string error;
};
ApplyOutcome Apply(SimRig& rig, const GenApi::CFirmwareUpdateInfo& record,
                   const char* language = nullptr,
                   std::function<void(GenApi::EFirmwareUpdateProgressStepType)> onStepBegin = {},
                   bool nullAfterReset = false);

} // namespace fwapply
