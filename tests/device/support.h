// Shared by the device tests: the simulated producer with its scenario, faults and
// counters, an open transport and interface on it, and the log as a test reads it.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZemCam/Device.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Lib.h"
#include "ZemCam/Transport.h"
#include "ZemSim/ZemSimControl.h"
#include "log_capture.h"
#include "tempdir.h"

namespace device_test {

// The simulated producer.
std::string SimPath();
// A file of tests/device/data.
std::string DataPath(const std::string& name);

// A scenario of one interface with one camera; `camera` holds further members of the
// camera's JSON object (without braces), e.g. "\"faults\": {\"getPort\": \"IO\"}".
std::string OneCamera(const std::string& camera = "");

using zemtest::LogCapture;

// A dlopen handle of the test's own on the simulated producer, for its control
// functions (ZemSimControl.h).
class SimControl {
public:
    SimControl();
    ~SimControl();
    SimControl(const SimControl&) = delete;
    SimControl& operator=(const SimControl&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    // Replaces the scenario (null: the built-in one); only while no transport is open.
    int32_t SetScenario(const std::string* json) const;
    int32_t SetDeviceFaults(uint32_t ifIndex, uint32_t devIndex, const char* json) const;
    ZemSimCounters Counters(uint32_t ifIndex = 0, uint32_t devIndex = 0) const;
    void ResetCounters(uint32_t ifIndex = 0, uint32_t devIndex = 0) const;

private:
    template <typename Fn>
    Fn Symbol(const char* name) const {
        return reinterpret_cast<Fn>(m_handle ? dlsym(m_handle, name) : nullptr);
    }
    void* m_handle;
};

// A transport on the simulated producer with interface `ifIndex` open and both lists
// read. The scenario is set before the transport opens.
class Tree {
public:
    Tree(const SimControl& sim, const std::string* scenario, int ifIndex = 0);
    ~Tree();
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool Ok() const { return m_ok; }
    ZemCam::Interface* Iface() const { return m_interface.get(); }
    // Opens device `index` with the given cache choice.
    std::unique_ptr<ZemCam::Device> Open(int index, bool useXMLCache, ZemCam::Result* result);

private:
    const SimControl& m_sim;
    bool m_ok = false;
    std::unique_ptr<ZemCam::Transport> m_transport;
    std::unique_ptr<ZemCam::Interface> m_interface;
};

// Points the XML cache at a temporary folder for the life of the object.
class CacheDir {
public:
    CacheDir();
    ~CacheDir();
    CacheDir(const CacheDir&) = delete;
    CacheDir& operator=(const CacheDir&) = delete;

    std::string Path() const { return m_dir.Path() + "/xml"; }
    std::string Database() const { return Path() + "/xmlcache.db"; }
    const zemtest::TempDir& Dir() const { return m_dir; }

private:
    zemtest::TempDir m_dir;
};

} // namespace device_test
