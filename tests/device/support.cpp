#include "support.h"

#include <sstream>

#include "ZemCam/XMLCache.h"
#include "process.h"

namespace device_test {

std::string SimPath() {
    return zemtest::BuildDir() + "/sim/zemsim.cti";
}

std::string DataPath(const std::string& name) {
    return zemtest::SourceDir() + "/tests/device/data/" + name;
}

std::string OneCamera(const std::string& camera) {
    std::string json = R"({"interfaces": [{"id": "CXP0", "devices": [{"id": "Cam0",)"
                       R"( "vendor": "Zemtec", "model": "ZC-2040M", "serialNumber": "SN-1")";
    if (!camera.empty()) {
        json += ", " + camera;
    }
    return json + "}]}]}";
}

SimControl::SimControl() : m_handle(dlopen(SimPath().c_str(), RTLD_NOW)) {}

SimControl::~SimControl() {
    if (m_handle) {
        Symbol<PZemSim_SetScenario>("ZemSim_SetScenario")(nullptr, nullptr);
        dlclose(m_handle);
    }
}

int32_t SimControl::SetScenario(const std::string* json) const {
    const std::string base = zemtest::SourceDir() + "/tests/device/data";
    return Symbol<PZemSim_SetScenario>("ZemSim_SetScenario")(json ? json->c_str() : nullptr,
                                                             base.c_str());
}

int32_t SimControl::SetDeviceFaults(uint32_t ifIndex, uint32_t devIndex, const char* json) const {
    return Symbol<PZemSim_SetDeviceFaults>("ZemSim_SetDeviceFaults")(ifIndex, devIndex, json);
}

ZemSimCounters SimControl::Counters(uint32_t ifIndex, uint32_t devIndex) const {
    ZemSimCounters counters{};
    Symbol<PZemSim_GetCounters>("ZemSim_GetCounters")(ifIndex, devIndex, &counters);
    return counters;
}

void SimControl::ResetCounters(uint32_t ifIndex, uint32_t devIndex) const {
    Symbol<PZemSim_ResetCounters>("ZemSim_ResetCounters")(ifIndex, devIndex);
}

Tree::Tree(const SimControl& sim, const std::string* scenario, int ifIndex) : m_sim(sim) {
    if (m_sim.SetScenario(scenario) != 0) {
        return;
    }
    ZemCam::Result result = ZemCam::UnknownError;
    m_transport = std::make_unique<ZemCam::Transport>(SimPath().c_str(), &result);
    if (result != ZemCam::OK || m_transport->UpdateInterfaceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    m_interface = std::make_unique<ZemCam::Interface>(m_transport.get(), ifIndex, &result);
    if (result != ZemCam::OK || m_interface->UpdateDeviceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    m_ok = true;
}

Tree::~Tree() {
    m_interface.reset();
    m_transport.reset();
}

std::unique_ptr<ZemCam::Device> Tree::Open(int index, bool useXMLCache, ZemCam::Result* result) {
    return std::make_unique<ZemCam::Device>(m_interface.get(), index, useXMLCache, result);
}

CacheDir::CacheDir() {
    ZemCam::SetXMLCacheDir(Path().c_str());
}

CacheDir::~CacheDir() {
    ZemCam::SetXMLCacheDir(nullptr);
}

} // namespace device_test
