#include "support.h"

#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "DeviceImpl.h"
#include "GenApi/INodeMap.h"
#include "GenApi/Pointer.h"
#include "GufPack.h"
#include "ZemSim/FirmwareImage.h"
#include "process.h"

namespace fwapply {

namespace {

std::string SimPath() {
    return zemtest::BuildDir() + "/sim/zemsim.cti";
}

std::string Scenario(const std::string& cameraExtra) {
    std::string camera =
        R"({"id": "Cam0", "vendor": "Zemtec", "model": "ZC-2040M",)"
        R"( "deviceVersion": "1.0.0", "firmwareVersion": "1.0.0.100",)"
        R"( "serialNumber": "SN-1", "fileBufferLength": 1024,)"
        R"( "manufacturerInfo": "Simulated monochrome camera", "resetDowntimeMs": 30)";
    if (!cameraExtra.empty()) {
        camera += ", " + cameraExtra;
    }
    return R"({"interfaces": [{"id": "CXP0", "devices": [)" + camera + "}]}]}";
}

void Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

template <typename Fn>
Fn SimRig::Symbol(const char* name) const {
    return reinterpret_cast<Fn>(m_handle ? dlsym(m_handle, name) : nullptr);
}

SimRig::SimRig(const std::string& cameraExtra) : m_handle(dlopen(SimPath().c_str(), RTLD_NOW)) {
    if (!m_handle) {
        return;
    }
    const std::string scenario = Scenario(cameraExtra);
    if (Symbol<PZemSim_SetScenario>("ZemSim_SetScenario")(scenario.c_str(), nullptr) != 0) {
        return;
    }
    ZemCam::Result result = ZemCam::UnknownError;
    m_transport = std::make_unique<ZemCam::Transport>(SimPath().c_str(), &result);
    if (result != ZemCam::OK || m_transport->UpdateInterfaceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    auto iface = std::make_unique<ZemCam::Interface>(m_transport.get(), 0, &result);
    if (result != ZemCam::OK || iface->UpdateDeviceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    m_interface = std::move(iface);
}

SimRig::~SimRig() {
    m_interface.reset();
    m_transport.reset();
    if (m_handle) {
        Symbol<PZemSim_SetScenario>("ZemSim_SetScenario")(nullptr, nullptr);
        dlclose(m_handle);
    }
}

void SimRig::SetFaults(const std::string& json) const {
    Symbol<PZemSim_SetDeviceFaults>("ZemSim_SetDeviceFaults")(0, 0, json.c_str());
}

void SimRig::SetLinkTiming(std::uint64_t latencyUs, std::uint64_t bytesPerSecond) const {
    Symbol<PZemSim_SetLinkTiming>("ZemSim_SetLinkTiming")(0, 0, latencyUs, bytesPerSecond);
}

ZemSimCounters SimRig::Counters() const {
    ZemSimCounters counters{};
    Symbol<PZemSim_GetCounters>("ZemSim_GetCounters")(0, 0, &counters);
    return counters;
}

void SimRig::ResetCounters() const {
    Symbol<PZemSim_ResetCounters>("ZemSim_ResetCounters")(0, 0);
}

std::string SimRig::ReadFeature(const char* name) const {
    for (int waited = 0; waited < 3000; waited += 10) {
        int32_t up = 0;
        Symbol<PZemSim_IsDeviceUp>("ZemSim_IsDeviceUp")(0, 0, &up);
        if (up) {
            break;
        }
        Sleep(10);
    }
    ZemCam::Result result = ZemCam::UnknownError;
    ZemCam::Device device(m_interface.get(), 0, false, &result);
    if (result != ZemCam::OK) {
        return "<camera not opened>";
    }
    GenApi::CValuePtr value(device.GetImpl()->GetNodeMap()->GetNode(name));
    return value ? value->ToString().str() : "<no such feature>";
}

bool SimDevice::Open() {
    ZemCam::Result result = ZemCam::UnknownError;
    m_device = std::make_unique<ZemCam::Device>(m_iface, 0, false, &result);
    if (result != ZemCam::OK) {
        m_device.reset();
        return false;
    }
    return true;
}

void SimDevice::PrepareForFirmwareUpdate() {
    m_trace.push_back("Prepare");
    if (!Open()) {
        GCTHROW(RuntimeException, "the camera cannot be opened");
    }
}

GenApi::INodeMap* SimDevice::GetNodeMapOfDeviceToUpdate() {
    m_trace.push_back("GetNodeMap");
    return m_device ? m_device->GetImpl()->GetNodeMap() : nullptr;
}

GenApi::INodeMap* SimDevice::DeviceResetWhileUpdatingFirmware(std::uint32_t estimatedDurationMs,
                                                              std::uint32_t discoveryDelayMs) {
    m_trace.push_back("Reset " + std::to_string(estimatedDurationMs) + " " +
                      std::to_string(discoveryDelayMs));
    GenApi::CCommandPtr reset(m_device->GetImpl()->GetNodeMap()->GetNode("DeviceReset"));
    if (!reset) {
        GCTHROW(RuntimeException, "the camera has no DeviceReset");
    }
    reset->Execute();
    Sleep(static_cast<int>(discoveryDelayMs));
    m_device.reset();
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            Sleep(100);
        }
        if (Open()) {
            return nullAfterReset ? nullptr : m_device->GetImpl()->GetNodeMap();
        }
    }
    GCTHROW(RuntimeException, "the camera did not come back after the reset");
}

void SimDevice::CleanupAfterFirmwareUpdate() {
    m_trace.push_back("Cleanup");
    m_device.reset();
}

GenICam::gcstring SimDevice::GetDisplayName() {
    m_trace.push_back("GetDisplayName");
    return "ZemSim Cam0";
}

void Recorder::OnFirmwareUpdateBegin(const GenApi::CFirmwareUpdateInfo&, std::uint32_t totalMs) {
    m_trace.push_back("Begin " + std::to_string(totalMs));
}

void Recorder::OnFirmwareUpdateProgressStepBegin(GenApi::EFirmwareUpdateProgressStepType step,
                                                 std::uint32_t ms, const char* description) {
    m_trace.push_back(std::string("StepBegin ") + GenApi::GetStepTypeName(step) + " " +
                      std::to_string(ms) + " " + description);
    if (onStepBegin) {
        onStepBegin(step);
    }
}

void Recorder::OnFirmwareUpdateProgressStepPartialProgress(
    GenApi::EFirmwareUpdateProgressStepType step, double percent) {
    const std::string entry = std::string("Partial ") + GenApi::GetStepTypeName(step);
    if (m_trace.empty() || m_trace.back() != entry) {
        m_trace.push_back(entry);
    }
    percents.push_back(percent);
}

void Recorder::OnFirmwareUpdateProgressStepEnd(GenApi::EFirmwareUpdateProgressStepType step,
                                               std::uint32_t ms) {
    m_trace.push_back(std::string("StepEnd ") + GenApi::GetStepTypeName(step) + " " +
                      std::to_string(ms));
    if (onStepEnd) {
        onStepEnd(step);
    }
}

void Recorder::OnFirmwareUpdateEnd() {
    m_trace.push_back("End");
}

void Recorder::OnFirmwareUpdateError(const GenICam::GenericException& error) {
    m_trace.push_back(std::string("Error ") + error.GetDescription());
}

std::string MakeImage(const std::string& model, const std::string& deviceVersion,
                      const std::string& firmwareVersion, std::size_t payloadSize) {
    ZemSim::FirmwareImageInfo info;
    info.model = model;
    info.deviceVersion = deviceVersion;
    info.firmwareVersion = firmwareVersion;
    info.payload.resize(payloadSize);
    for (std::size_t i = 0; i < payloadSize; ++i) {
        info.payload[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    std::vector<std::uint8_t> image;
    ZemSim::BuildFirmwareImage(info, &image);
    return std::string(image.begin(), image.end());
}

std::string WriteGuf(const zemtest::TempDir& dir, const std::string& name,
                     const std::string& controlXml,
                     const std::vector<std::pair<std::string, std::string>>& payloads) {
    zemguf::GufContents contents;
    contents.controlXml = controlXml;
    contents.payloads = payloads;
    const std::string path = dir.File(name);
    zemguf::WriteWholeFile(path, zemguf::MakeGuf(contents));
    return path;
}

std::string ControlXml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<GufRuleSet xmlns=\"http://www.genicam.org/GenFwUpdate/Version_1_0\""
           " SchemaMajorVersion=\"1\" SchemaMinorVersion=\"0\">\n" +
           body + "</GufRuleSet>\n";
}

std::vector<GenApi::CFirmwareUpdateInfo> ReadRecords(const std::string& path) {
    GenApi::CFirmwareUpdater updater;
    GenApi::CFirmwareUpdateDefaultInfoCollector collector;
    updater.ReadFirmwareUpdateInfos(path.c_str(), collector, nullptr);
    return collector.GetInfos();
}

ApplyOutcome Apply(SimRig& rig, const GenApi::CFirmwareUpdateInfo& record, const char* language,
                   std::function<void(GenApi::EFirmwareUpdateProgressStepType)> onStepBegin,
                   bool nullAfterReset) {
    ApplyOutcome outcome;
    SimDevice device(rig.Iface(), outcome.trace);
    device.nullAfterReset = nullAfterReset;
    Recorder recorder(outcome.trace);
    recorder.onStepBegin = std::move(onStepBegin);
    GenApi::CFirmwareUpdater updater;
    try {
        updater.ApplyUpdate(&device, record, &recorder, language);
    } catch (const GenICam::GenericException& e) {
        outcome.failed = true;
        outcome.error = e.GetDescription();
    }
    outcome.percents = recorder.percents;
    return outcome;
}

} // namespace fwapply
