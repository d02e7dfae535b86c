// The test rig of the simulated producer: its controls (sim_producer.h), the library's
// XML cache in a folder of the test's own, and a transport with an interface open on the
// producer through the camera library.
#pragma once

#include <memory>
#include <string>

#include "ZemCam/Device.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Transport.h"
#include "sim_producer.h"
#include "tempdir.h"

namespace zemtest {

// The library's XML cache in a temporary folder for the life of the object.
class XMLCacheFolder {
public:
    XMLCacheFolder();
    ~XMLCacheFolder();
    XMLCacheFolder(const XMLCacheFolder&) = delete;
    XMLCacheFolder& operator=(const XMLCacheFolder&) = delete;

    std::string Path() const { return m_dir.Path() + "/xml"; }
    std::string Database() const { return Path() + "/xmlcache.db"; }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
};

// A transport on the simulated producer (`sim`'s file) with interface `ifIndex` open and both lists
// read, after `scenario` (null: the built-in one) was set.
class DeviceTree {
public:
    DeviceTree(const SimProducer& sim, const char* scenario, int ifIndex = 0);
    ~DeviceTree();
    DeviceTree(const DeviceTree&) = delete;
    DeviceTree& operator=(const DeviceTree&) = delete;

    bool Ok() const { return m_ok; }
    ZemCam::Transport* Transport() const { return m_transport.get(); }
    ZemCam::Interface* Iface() const { return m_interface.get(); }
    // Opens device `index`, with or without the XML cache, or as the library's setting says.
    std::unique_ptr<ZemCam::Device> Open(int index, bool useXMLCache, ZemCam::Result* result) const;
    std::unique_ptr<ZemCam::Device> Open(int index, ZemCam::Result* result) const;
    // The text of feature `name` as device `index` reports it now, through an open of its
    // own that reads the camera's description; "" when it cannot be opened or read.
    std::string FeatureText(int index, const char* name) const;

private:
    bool m_ok = false;
    std::unique_ptr<ZemCam::Transport> m_transport;
    std::unique_ptr<ZemCam::Interface> m_interface;
};

} // namespace zemtest
