/*
 * Builds the camera library's object chain on the simulated producer for tests: a Transport on the
 * producer's path, one Interface with its device list, and devices opened from it on demand.
 * DeviceTree sets the scenario first, while the system module is closed, and stops at the first
 * failing step with m_ok left false. XMLCacheFolder points the library's XML cache at its own
 * folder for as long as it lives.
 */
#include "sim_rig.h"

#include "ZemCam/Feature.h"
#include "ZemCam/XMLCache.h"

namespace zemtest {

XMLCacheFolder::XMLCacheFolder() {
    ZemCam::SetXMLCacheDir(Path().c_str());
}

XMLCacheFolder::~XMLCacheFolder() {
    ZemCam::SetXMLCacheDir(nullptr);
}

DeviceTree::DeviceTree(const SimProducer& sim, const char* scenario, int ifIndex) {
    // A failing SetScenario leaves both the transport and the interface null.
    if (sim.SetScenario(scenario) != 0) {
        return;
    }
    ZemCam::Result result = ZemCam::UnknownError;
    m_transport = std::make_unique<ZemCam::Transport>(sim.Path().c_str(), &result);
    if (result != ZemCam::OK || m_transport->UpdateInterfaceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    m_interface = std::make_unique<ZemCam::Interface>(m_transport.get(), ifIndex, &result);
    if (result != ZemCam::OK || m_interface->UpdateDeviceList(5000, nullptr) != ZemCam::OK) {
        return;
    }
    m_ok = true;
}

DeviceTree::~DeviceTree() {
    // The interface is released before the transport it was opened from.
    m_interface.reset();
    m_transport.reset();
}

std::unique_ptr<ZemCam::Device> DeviceTree::Open(int index, bool useXMLCache,
                                                 ZemCam::Result* result) const {
    return std::make_unique<ZemCam::Device>(m_interface.get(), index, useXMLCache, result);
}

std::unique_ptr<ZemCam::Device> DeviceTree::Open(int index, ZemCam::Result* result) const {
    return std::make_unique<ZemCam::Device>(m_interface.get(), index, result);
}

std::string DeviceTree::FeatureText(int index, const char* name) const {
    ZemCam::Result result = ZemCam::UnknownError;
    // The device is opened without the XML cache and closed again on return. Any failure, a
    // missing feature or a null value gives an empty string, which cannot be told apart from an
    // empty value.
    const std::unique_ptr<ZemCam::Device> device = Open(index, false, &result);
    if (result != ZemCam::OK) {
        return "";
    }
    ZemCam::Feature* feature = device->GetFeature(device->GetFeatureIndex(name));
    const char* text = "";
    if (feature == nullptr || feature->GetValue(&text) != ZemCam::OK || text == nullptr) {
        return "";
    }
    return text;
}

} // namespace zemtest
