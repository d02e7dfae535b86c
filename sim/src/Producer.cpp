#include "Producer.h"

#include "LastError.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace ZemSim {

using namespace GenTL;

namespace {

constexpr const char kProducerId[] = "ZemSim";
constexpr const char kVendor[] = "Zemtec";
constexpr const char kModel[] = "ZemSim GenTL producer";
constexpr const char kVersion[] = "1.0.0";
constexpr const char kDisplayName[] = "Zemtec ZemSim CoaXPress producer";
constexpr uint64_t kTimestampFrequency = 1000000000; // ticks per second

// Handle tokens look like pointers but point nowhere; they start high and only grow.
constexpr uintptr_t kHandleBase = uintptr_t(0x5E3A000000000000ull);

std::string producerPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&producerPath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[4096];
    if (realpath(info.dli_fname, resolved) != nullptr)
        return resolved;
    return info.dli_fname;
}

std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string dirName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

GC_ERROR deliverText(const std::string& text, const Faults& f, char* buffer, size_t* size) {
    return Deliver(WithFaults(TextInfo(text), f), f, nullptr, buffer, size);
}

} // namespace

Producer& Producer::instance() {
    static Producer producer;
    return producer;
}

// ------------------------------------------------------------------------ handles

const Producer::Entry* Producer::find(void* handle, Kind kind) const {
    const auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.kind != kind)
        return nullptr;
    return &it->second;
}

void* Producer::newHandle(const Entry& entry) {
    lastHandle_ += 16;
    void* h = reinterpret_cast<void*>(kHandleBase + lastHandle_);
    handles_[h] = entry;
    return h;
}

void Producer::closeDevice(void* device) {
    const Entry* e = find(device, Kind::Device);
    if (e == nullptr)
        return;
    interfaces_[e->iface].cameras[e->dev]->close(e->session);
    handles_.erase(e->other);
    handles_.erase(device);
}

void Producer::closeInterface(size_t index) {
    auto& m = interfaces_[index];
    std::vector<void*> devices;
    for (const auto& [h, e] : handles_)
        if (e.kind == Kind::Device && e.iface == index)
            devices.push_back(h);
    for (void* d : devices)
        closeDevice(d);
    handles_.erase(m.handle);
    m.handle = nullptr;
    m.listed = false;
    m.snapshot.clear();
}

void Producer::dropEverything() {
    for (size_t i = 0; i < interfaces_.size(); ++i)
        closeInterface(i);
    handles_.clear();
    interfaces_.clear();
    system_ = nullptr;
    interfacesListed_ = false;
    faults_ = Faults{};
    initialised_ = false;
}

std::optional<size_t> Producer::interfaceById(const char* id) const {
    if (id == nullptr)
        return std::nullopt;
    for (size_t i = 0; i < interfaces_.size(); ++i)
        if (interfaces_[i].config.id == id)
            return i;
    return std::nullopt;
}

std::shared_ptr<Camera> Producer::cameraById(size_t iface, const char* id) const {
    if (id == nullptr)
        return nullptr;
    for (const auto& c : interfaces_[iface].cameras)
        if (c->id() == id)
            return c;
    return nullptr;
}

// ------------------------------------------------------------------------ library

GC_ERROR Producer::loadScenario(Scenario* scenario) {
    std::string error;
    if (scenarioText_) {
        if (!ParseScenario(*scenarioText_, scenarioBaseDir_, scenario, &error))
            return SetLastError(GC_ERR_INVALID_PARAMETER, "scenario: " + error);
        return GC_ERR_SUCCESS;
    }
    const char* file = std::getenv("ZEMSIM_SCENARIO");
    if (file == nullptr || *file == '\0') {
        *scenario = DefaultScenario();
        return GC_ERR_SUCCESS;
    }
    std::ifstream in(file);
    if (!in)
        return SetLastError(GC_ERR_ERROR, std::string("cannot read ZEMSIM_SCENARIO ") + file);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!ParseScenario(text, dirName(file), scenario, &error))
        return SetLastError(GC_ERR_INVALID_PARAMETER, std::string(file) + ": " + error);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::initLib() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialised_)
        return GC_ERR_RESOURCE_IN_USE;
    return initLocked();
}

GC_ERROR Producer::initLocked() {
    Scenario scenario;
    if (const GC_ERROR rc = loadScenario(&scenario))
        return rc;
    if (scenario.faults.initLib != 0)
        return scenario.faults.initLib;
    const char* stateDir = std::getenv("ZEMSIM_STATE");
    const StateStore store(stateDir != nullptr ? stateDir : "");
    std::vector<InterfaceModule> modules;
    try {
        for (const auto& ic : scenario.interfaces) {
            InterfaceModule m;
            m.config = ic;
            m.faults = ic.faults;
            for (const auto& dc : ic.devices)
                m.cameras.push_back(std::make_shared<Camera>(dc, store));
            m.config.devices.clear(); // the cameras hold their own configuration
            modules.push_back(std::move(m));
        }
    } catch (const std::exception& e) {
        return SetLastError(GC_ERR_ERROR, e.what());
    }
    interfaces_ = std::move(modules);
    faults_ = scenario.faults;
    initialised_ = true;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::closeLib() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    dropEverything();
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::systemInfo(TL_INFO_CMD cmd, InfoValue* out) const {
    switch (cmd) {
    case TL_INFO_ID:
        *out = TextInfo(kProducerId);
        break;
    case TL_INFO_VENDOR:
        *out = TextInfo(kVendor);
        break;
    case TL_INFO_MODEL:
        *out = TextInfo(kModel);
        break;
    case TL_INFO_VERSION:
        *out = TextInfo(kVersion);
        break;
    case TL_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    case TL_INFO_NAME:
        *out = TextInfo(baseName(producerPath()));
        break;
    case TL_INFO_PATHNAME:
        *out = TextInfo(producerPath());
        break;
    case TL_INFO_DISPLAYNAME:
        *out = TextInfo(faults_.hugeString ? HugeText() : kDisplayName);
        break;
    case TL_INFO_CHAR_ENCODING:
        *out = Int32Info(TL_CHAR_ENCODING_ASCII);
        break;
    case TL_INFO_GENTL_VER_MAJOR:
        *out = UInt32Info(ZEM_GENTL_VERSION_MAJOR);
        break;
    case TL_INFO_GENTL_VER_MINOR:
        *out = UInt32Info(ZEM_GENTL_VERSION_MINOR);
        break;
    default:
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = WithFaults(std::move(*out), faults_);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::getInfo(TL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    InfoValue v;
    if (const GC_ERROR rc = systemInfo(cmd, &v))
        return rc;
    return Deliver(v, faults_, type, buffer, size);
}

GC_ERROR Producer::notImplemented() {
    return GC_ERR_NOT_IMPLEMENTED;
}

// ------------------------------------------------------------------------ system

GC_ERROR Producer::tlOpen(TL_HANDLE* system) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (system == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    if (system_ != nullptr)
        return GC_ERR_RESOURCE_IN_USE;
    if (faults_.tlOpen != 0)
        return faults_.tlOpen;
    system_ = newHandle(Entry{Kind::System});
    *system = system_;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::tlClose(TL_HANDLE system) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(system, Kind::System) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    for (size_t i = 0; i < interfaces_.size(); ++i)
        closeInterface(i);
    handles_.erase(system_);
    system_ = nullptr;
    interfacesListed_ = false;
    return faults_.tlClose;
}

GC_ERROR Producer::tlGetInfo(TL_HANDLE system, TL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                             size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(system, Kind::System) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    InfoValue v;
    if (const GC_ERROR rc = systemInfo(cmd, &v))
        return rc;
    return Deliver(v, faults_, type, buffer, size);
}

GC_ERROR Producer::tlUpdateInterfaceList(TL_HANDLE system, bool8_t* changed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(system, Kind::System) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (faults_.updateList != 0)
        return faults_.updateList;
    // The grabbers of a scenario are fixed: the list changes only from empty to full.
    const bool differs = !interfacesListed_ && !interfaces_.empty();
    interfacesListed_ = true;
    if (changed != nullptr)
        *changed = differs || faults_.listChanged;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::tlGetNumInterfaces(TL_HANDLE system, uint32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(system, Kind::System) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (count == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    if (faults_.numChildren != 0)
        return faults_.numChildren;
    *count = interfacesListed_ ? uint32_t(interfaces_.size()) : 0;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::tlGetInterfaceID(TL_HANDLE system, uint32_t index, char* id, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(system, Kind::System) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (!interfacesListed_ || index >= interfaces_.size())
        return GC_ERR_INVALID_INDEX;
    if (faults_.childIdIndex == int64_t(index))
        return GC_ERR_ERROR;
    return deliverText(interfaces_[index].config.id, faults_, id, size);
}

GC_ERROR Producer::interfaceInfo(size_t index, INTERFACE_INFO_CMD cmd, InfoValue* out) const {
    const auto& m = interfaces_[index];
    switch (cmd) {
    case INTERFACE_INFO_ID:
        *out = TextInfo(m.config.id);
        break;
    case INTERFACE_INFO_DISPLAYNAME:
        *out = TextInfo(m.faults.hugeString ? HugeText() : m.config.displayName);
        break;
    case INTERFACE_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    default:
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = WithFaults(std::move(*out), m.faults);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::tlGetInterfaceInfo(TL_HANDLE system, const char* id, INTERFACE_INFO_CMD cmd,
                                      INFO_DATATYPE* type, void* buffer, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(system, Kind::System) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    const auto index = interfaceById(id);
    if (!index)
        return GC_ERR_INVALID_ID;
    InfoValue v;
    if (const GC_ERROR rc = interfaceInfo(*index, cmd, &v))
        return rc;
    return Deliver(v, interfaces_[*index].faults, type, buffer, size);
}

GC_ERROR Producer::tlOpenInterface(TL_HANDLE system, const char* id, IF_HANDLE* iface) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(system, Kind::System) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (iface == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    const auto index = interfaceById(id);
    if (!index)
        return GC_ERR_INVALID_ID;
    auto& m = interfaces_[*index];
    if (m.faults.openInterfaceNullHandle || faults_.openInterfaceNullHandle) {
        *iface = nullptr;
        return GC_ERR_SUCCESS;
    }
    if (m.handle != nullptr)
        return GC_ERR_RESOURCE_IN_USE;
    m.handle = newHandle(Entry{Kind::Interface, *index});
    *iface = m.handle;
    return GC_ERR_SUCCESS;
}

// ------------------------------------------------------------------------ interface

GC_ERROR Producer::ifClose(IF_HANDLE iface) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(iface, Kind::Interface);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    const size_t index = e->iface;
    closeInterface(index);
    return interfaces_[index].faults.ifClose;
}

GC_ERROR Producer::ifGetInfo(IF_HANDLE iface, INTERFACE_INFO_CMD cmd, INFO_DATATYPE* type,
                             void* buffer, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(iface, Kind::Interface);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    InfoValue v;
    if (const GC_ERROR rc = interfaceInfo(e->iface, cmd, &v))
        return rc;
    return Deliver(v, interfaces_[e->iface].faults, type, buffer, size);
}

GC_ERROR Producer::ifUpdateDeviceList(IF_HANDLE iface, bool8_t* changed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(iface, Kind::Interface);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    auto& m = interfaces_[e->iface];
    if (m.faults.updateList != 0)
        return m.faults.updateList;
    // Every connector is listed, with or without a running camera; the list counts as
    // changed when what a connector shows changed (a camera went away, came back or
    // runs another firmware).
    std::vector<Camera::Snapshot> now;
    for (const auto& c : m.cameras)
        now.push_back(c->snapshot());
    const bool differs = !m.listed ? !now.empty() : !(now == m.snapshot);
    m.snapshot = std::move(now);
    m.listed = true;
    if (changed != nullptr)
        *changed = differs || m.faults.listChanged;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::ifGetNumDevices(IF_HANDLE iface, uint32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(iface, Kind::Interface);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (count == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    const auto& m = interfaces_[e->iface];
    if (m.faults.numChildren != 0)
        return m.faults.numChildren;
    *count = m.listed ? uint32_t(m.cameras.size()) : 0;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::ifGetDeviceID(IF_HANDLE iface, uint32_t index, char* id, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(iface, Kind::Interface);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    const auto& m = interfaces_[e->iface];
    if (!m.listed || index >= m.cameras.size())
        return GC_ERR_INVALID_INDEX;
    if (m.faults.childIdIndex == int64_t(index))
        return GC_ERR_ERROR;
    return deliverText(m.cameras[index]->id(), m.faults, id, size);
}

GC_ERROR Producer::deviceInfo(Camera& camera, DEVICE_INFO_CMD cmd, InfoValue* out) const {
    const auto s = camera.snapshot();
    const auto faults = camera.faults();
    const auto& id = s.identity;
    switch (cmd) {
    case DEVICE_INFO_ID:
        *out = TextInfo(camera.id());
        break;
    case DEVICE_INFO_VENDOR:
        *out = TextInfo(id.vendor);
        break;
    case DEVICE_INFO_MODEL:
        *out = TextInfo(id.model);
        break;
    case DEVICE_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    case DEVICE_INFO_DISPLAYNAME:
        if (faults.hugeString)
            *out = TextInfo(HugeText());
        else if (s.present)
            *out = TextInfo(id.vendor + " " + id.model + " (" + id.serialNumber + ")");
        else
            *out = TextInfo(camera.id() + " (no camera)");
        break;
    case DEVICE_INFO_ACCESS_STATUS:
        *out = Int32Info(s.accessStatus);
        break;
    case DEVICE_INFO_USER_DEFINED_NAME:
        *out = TextInfo(id.userId);
        break;
    case DEVICE_INFO_SERIAL_NUMBER:
        *out = TextInfo(id.serialNumber);
        break;
    case DEVICE_INFO_VERSION:
        *out = TextInfo(id.deviceVersion);
        break;
    case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        *out = UInt64Info(kTimestampFrequency);
        break;
    default:
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = WithFaults(std::move(*out), faults);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::ifGetDeviceInfo(IF_HANDLE iface, const char* id, DEVICE_INFO_CMD cmd,
                                   INFO_DATATYPE* type, void* buffer, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(iface, Kind::Interface);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    const auto camera = cameraById(e->iface, id);
    if (!camera)
        return GC_ERR_INVALID_ID;
    InfoValue v;
    if (const GC_ERROR rc = deviceInfo(*camera, cmd, &v))
        return rc;
    return Deliver(v, camera->faults(), type, buffer, size);
}

GC_ERROR Producer::ifOpenDevice(IF_HANDLE iface, const char* id, DEVICE_ACCESS_FLAGS flags,
                                DEV_HANDLE* device) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(iface, Kind::Interface);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (device == nullptr || flags < DEVICE_ACCESS_READONLY || flags > DEVICE_ACCESS_EXCLUSIVE)
        return GC_ERR_INVALID_PARAMETER;
    const size_t ifIndex = e->iface;
    const auto& cameras = interfaces_[ifIndex].cameras;
    size_t devIndex = 0;
    while (devIndex < cameras.size() && id != nullptr && cameras[devIndex]->id() != id)
        ++devIndex;
    if (devIndex == cameras.size())
        return GC_ERR_INVALID_ID;
    uint64_t session = 0;
    bool nullHandle = false;
    if (const GC_ERROR rc = cameras[devIndex]->open(flags, &session, &nullHandle))
        return rc;
    if (nullHandle) {
        *device = nullptr;
        return GC_ERR_SUCCESS;
    }
    void* dev = newHandle(Entry{Kind::Device, ifIndex, devIndex, session});
    void* port = newHandle(Entry{Kind::Port, ifIndex, devIndex, session, dev});
    handles_[dev].other = port;
    *device = dev;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::ifGetParentTL(IF_HANDLE iface, TL_HANDLE* system) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(iface, Kind::Interface) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (system == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    *system = system_;
    return GC_ERR_SUCCESS;
}

// ------------------------------------------------------------------------ device

GC_ERROR Producer::devGetPort(DEV_HANDLE device, PORT_HANDLE* port) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(device, Kind::Device);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (port == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    if (const GC_ERROR rc = interfaces_[e->iface].cameras[e->dev]->faults().getPort)
        return rc;
    *port = e->other;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::devGetInfo(DEV_HANDLE device, DEVICE_INFO_CMD cmd, INFO_DATATYPE* type,
                              void* buffer, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(device, Kind::Device);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    auto& camera = *interfaces_[e->iface].cameras[e->dev];
    InfoValue v;
    if (const GC_ERROR rc = deviceInfo(camera, cmd, &v))
        return rc;
    return Deliver(v, camera.faults(), type, buffer, size);
}

GC_ERROR Producer::devClose(DEV_HANDLE device) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(device, Kind::Device) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    closeDevice(device);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::devGetParentIF(DEV_HANDLE device, IF_HANDLE* iface) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const Entry* e = find(device, Kind::Device);
    if (e == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (iface == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    *iface = interfaces_[e->iface].handle;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::devGetNumDataStreams(DEV_HANDLE device, uint32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(device, Kind::Device) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    if (count == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    *count = 0; // the simulated cameras stream nothing
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::devGetDataStreamID(DEV_HANDLE device, uint32_t, char*, size_t*) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(device, Kind::Device) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    return GC_ERR_INVALID_INDEX;
}

GC_ERROR Producer::devOpenDataStream(DEV_HANDLE device, const char*, DS_HANDLE*) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (find(device, Kind::Device) == nullptr)
        return GC_ERR_INVALID_HANDLE;
    return GC_ERR_INVALID_ID;
}

// ------------------------------------------------------------------------ ports

GC_ERROR Producer::readPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size) {
    std::shared_ptr<Camera> camera;
    uint64_t session = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!initialised_)
            return GC_ERR_NOT_INITIALIZED;
        const auto it = handles_.find(port);
        if (it == handles_.end())
            return GC_ERR_INVALID_HANDLE;
        if (it->second.kind != Kind::Port)
            return GC_ERR_NOT_IMPLEMENTED; // module ports have no registers here
        camera = interfaces_[it->second.iface].cameras[it->second.dev];
        session = it->second.session;
    }
    return camera->read(session, address, buffer, size);
}

GC_ERROR Producer::writePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size) {
    std::shared_ptr<Camera> camera;
    uint64_t session = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!initialised_)
            return GC_ERR_NOT_INITIALIZED;
        const auto it = handles_.find(port);
        if (it == handles_.end())
            return GC_ERR_INVALID_HANDLE;
        if (it->second.kind != Kind::Port)
            return GC_ERR_NOT_IMPLEMENTED;
        camera = interfaces_[it->second.iface].cameras[it->second.dev];
        session = it->second.session;
    }
    return camera->write(session, address, buffer, size);
}

GC_ERROR Producer::readPortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries,
                                   size_t* count) {
    if (count == nullptr || (entries == nullptr && *count != 0))
        return GC_ERR_INVALID_PARAMETER;
    const size_t n = *count;
    for (size_t i = 0; i < n; ++i) {
        size_t size = entries[i].Size;
        if (const GC_ERROR rc = readPort(port, entries[i].Address, entries[i].pBuffer, &size)) {
            *count = i;
            return rc;
        }
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::writePortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries,
                                    size_t* count) {
    if (count == nullptr || (entries == nullptr && *count != 0))
        return GC_ERR_INVALID_PARAMETER;
    const size_t n = *count;
    for (size_t i = 0; i < n; ++i) {
        size_t size = entries[i].Size;
        if (const GC_ERROR rc = writePort(port, entries[i].Address, entries[i].pBuffer, &size)) {
            *count = i;
            return rc;
        }
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::modulePortInfo(const Entry& e, PORT_INFO_CMD cmd, InfoValue* out) const {
    static const char* const modules[] = {"TLSystem", "TLInterface", "TLDevice"};
    static const char* const ports[] = {"TLPort", "InterfacePort", "DevicePort"};
    const int k = int(e.kind);
    switch (cmd) {
    case PORT_INFO_ID:
        *out = TextInfo(e.kind == Kind::System      ? std::string(kProducerId)
                        : e.kind == Kind::Interface ? interfaces_[e.iface].config.id
                                                    : interfaces_[e.iface].cameras[e.dev]->id());
        break;
    case PORT_INFO_VENDOR:
        *out = TextInfo(kVendor);
        break;
    case PORT_INFO_MODEL:
        *out = TextInfo(kModel);
        break;
    case PORT_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    case PORT_INFO_MODULE:
        *out = TextInfo(modules[k]);
        break;
    case PORT_INFO_LITTLE_ENDIAN:
        *out = BoolInfo(true);
        break;
    case PORT_INFO_BIG_ENDIAN:
    case PORT_INFO_ACCESS_READ:
    case PORT_INFO_ACCESS_WRITE:
    case PORT_INFO_ACCESS_NA:
        *out = BoolInfo(false);
        break;
    case PORT_INFO_ACCESS_NI:
        *out = BoolInfo(true); // no module description or registers are offered
        break;
    case PORT_INFO_VERSION:
        *out = TextInfo(kVersion);
        break;
    case PORT_INFO_PORTNAME:
        *out = TextInfo(ports[k]);
        break;
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::getPortInfo(PORT_HANDLE port, PORT_INFO_CMD cmd, INFO_DATATYPE* type,
                               void* buffer, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const auto it = handles_.find(port);
    if (it == handles_.end())
        return GC_ERR_INVALID_HANDLE;
    const Entry& e = it->second;
    InfoValue v;
    if (e.kind == Kind::Port) {
        auto& camera = *interfaces_[e.iface].cameras[e.dev];
        if (const GC_ERROR rc = camera.portInfo(e.session, cmd, &v))
            return rc;
        const auto faults = camera.faults();
        return Deliver(WithFaults(std::move(v), faults), faults, type, buffer, size);
    }
    if (const GC_ERROR rc = modulePortInfo(e, cmd, &v))
        return rc;
    return Deliver(v, Faults{}, type, buffer, size);
}

GC_ERROR Producer::getNumPortURLs(PORT_HANDLE port, uint32_t* count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const auto it = handles_.find(port);
    if (it == handles_.end())
        return GC_ERR_INVALID_HANDLE;
    if (count == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    const Entry& e = it->second;
    *count = e.kind == Kind::Port ? interfaces_[e.iface].cameras[e.dev]->numUrls() : 0;
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::getPortURLInfo(PORT_HANDLE port, uint32_t index, URL_INFO_CMD cmd,
                                  INFO_DATATYPE* type, void* buffer, size_t* size) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    const auto it = handles_.find(port);
    if (it == handles_.end())
        return GC_ERR_INVALID_HANDLE;
    const Entry& e = it->second;
    if (e.kind != Kind::Port)
        return GC_ERR_INVALID_INDEX; // module ports offer no description
    auto& camera = *interfaces_[e.iface].cameras[e.dev];
    InfoValue v;
    bool zeroSize = false;
    if (const GC_ERROR rc = camera.urlInfo(index, cmd, &v, &zeroSize))
        return rc;
    const auto faults = camera.faults();
    const GC_ERROR rc = Deliver(WithFaults(std::move(v), faults), faults, type, buffer, size);
    if (rc == GC_ERR_SUCCESS && buffer != nullptr && zeroSize)
        *size = 0;
    return rc;
}

GC_ERROR Producer::getPortURL(PORT_HANDLE port, char* url, size_t* size) {
    INFO_DATATYPE type = 0;
    return getPortURLInfo(port, 0, URL_INFO_URL, &type, url, size);
}

// ------------------------------------------------------------------------ control

GC_ERROR Producer::setScenario(const char* json, const char* baseDir) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (system_ != nullptr)
        return GC_ERR_RESOURCE_IN_USE;
    if (json != nullptr) {
        Scenario check;
        std::string error;
        if (!ParseScenario(json, baseDir != nullptr ? baseDir : "", &check, &error))
            return SetLastError(GC_ERR_INVALID_PARAMETER, "scenario: " + error);
        scenarioText_ = json;
        scenarioBaseDir_ = baseDir != nullptr ? baseDir : "";
    } else {
        scenarioText_.reset();
        scenarioBaseDir_.clear();
    }
    if (!initialised_)
        return GC_ERR_SUCCESS;
    // Rebuild the cameras at once, as a fresh initialisation would.
    dropEverything();
    return initLocked();
}

GC_ERROR Producer::setFaults(int level, uint32_t ifIndex, uint32_t devIndex, const char* json) {
    Faults faults;
    std::string error;
    if (json == nullptr || !ParseFaults(json, &faults, &error))
        return SetLastError(GC_ERR_INVALID_PARAMETER, "faults: " + error);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (level == 0) {
        faults_ = faults;
        return GC_ERR_SUCCESS;
    }
    if (ifIndex >= interfaces_.size())
        return GC_ERR_INVALID_INDEX;
    if (level == 1) {
        interfaces_[ifIndex].faults = faults;
        return GC_ERR_SUCCESS;
    }
    if (devIndex >= interfaces_[ifIndex].cameras.size())
        return GC_ERR_INVALID_INDEX;
    interfaces_[ifIndex].cameras[devIndex]->setFaults(faults);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::withCamera(uint32_t ifIndex, uint32_t devIndex,
                              const std::function<void(Camera&)>& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialised_)
        return GC_ERR_NOT_INITIALIZED;
    if (ifIndex >= interfaces_.size() || devIndex >= interfaces_[ifIndex].cameras.size())
        return GC_ERR_INVALID_INDEX;
    fn(*interfaces_[ifIndex].cameras[devIndex]);
    return GC_ERR_SUCCESS;
}

} // namespace ZemSim
