// The producer: the system module with its interfaces and cameras, the registry of
// handles, and every GenTL operation the entry points forward to. One instance per
// process. A single mutex guards the module tree and the handles; port transfers leave
// it before they reach the camera, so that transfers to different cameras overlap.
//
// Handles are opaque tokens that are never reused and never dereferenced: a stale,
// foreign or mistyped handle is simply not found (INVALID_HANDLE).
#pragma once

#include "Camera.h"
#include "Faults.h"
#include "InfoValue.h"
#include "Scenario.h"

#include "ZemGenTL/ZemGenTL.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZemSim {

class Producer {
public:
    static Producer& instance();

    // Library
    GenTL::GC_ERROR initLib();
    GenTL::GC_ERROR closeLib();
    GenTL::GC_ERROR getInfo(GenTL::TL_INFO_CMD cmd, GenTL::INFO_DATATYPE* type, void* buffer,
                            size_t* size);

    // System module
    GenTL::GC_ERROR tlOpen(GenTL::TL_HANDLE* system);
    GenTL::GC_ERROR tlClose(GenTL::TL_HANDLE system);
    GenTL::GC_ERROR tlGetInfo(GenTL::TL_HANDLE system, GenTL::TL_INFO_CMD cmd,
                              GenTL::INFO_DATATYPE* type, void* buffer, size_t* size);
    GenTL::GC_ERROR tlGetNumInterfaces(GenTL::TL_HANDLE system, uint32_t* count);
    GenTL::GC_ERROR tlGetInterfaceID(GenTL::TL_HANDLE system, uint32_t index, char* id,
                                     size_t* size);
    GenTL::GC_ERROR tlGetInterfaceInfo(GenTL::TL_HANDLE system, const char* id,
                                       GenTL::INTERFACE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type,
                                       void* buffer, size_t* size);
    GenTL::GC_ERROR tlOpenInterface(GenTL::TL_HANDLE system, const char* id,
                                    GenTL::IF_HANDLE* iface);
    GenTL::GC_ERROR tlUpdateInterfaceList(GenTL::TL_HANDLE system, GenTL::bool8_t* changed);

    // Interface module
    GenTL::GC_ERROR ifClose(GenTL::IF_HANDLE iface);
    GenTL::GC_ERROR ifGetInfo(GenTL::IF_HANDLE iface, GenTL::INTERFACE_INFO_CMD cmd,
                              GenTL::INFO_DATATYPE* type, void* buffer, size_t* size);
    GenTL::GC_ERROR ifGetNumDevices(GenTL::IF_HANDLE iface, uint32_t* count);
    GenTL::GC_ERROR ifGetDeviceID(GenTL::IF_HANDLE iface, uint32_t index, char* id, size_t* size);
    GenTL::GC_ERROR ifUpdateDeviceList(GenTL::IF_HANDLE iface, GenTL::bool8_t* changed);
    GenTL::GC_ERROR ifGetDeviceInfo(GenTL::IF_HANDLE iface, const char* id,
                                    GenTL::DEVICE_INFO_CMD cmd, GenTL::INFO_DATATYPE* type,
                                    void* buffer, size_t* size);
    GenTL::GC_ERROR ifOpenDevice(GenTL::IF_HANDLE iface, const char* id,
                                 GenTL::DEVICE_ACCESS_FLAGS flags, GenTL::DEV_HANDLE* device);
    GenTL::GC_ERROR ifGetParentTL(GenTL::IF_HANDLE iface, GenTL::TL_HANDLE* system);

    // Device module
    GenTL::GC_ERROR devGetPort(GenTL::DEV_HANDLE device, GenTL::PORT_HANDLE* port);
    GenTL::GC_ERROR devGetInfo(GenTL::DEV_HANDLE device, GenTL::DEVICE_INFO_CMD cmd,
                               GenTL::INFO_DATATYPE* type, void* buffer, size_t* size);
    GenTL::GC_ERROR devClose(GenTL::DEV_HANDLE device);
    GenTL::GC_ERROR devGetParentIF(GenTL::DEV_HANDLE device, GenTL::IF_HANDLE* iface);
    GenTL::GC_ERROR devGetNumDataStreams(GenTL::DEV_HANDLE device, uint32_t* count);
    GenTL::GC_ERROR devGetDataStreamID(GenTL::DEV_HANDLE device, uint32_t index, char* id,
                                       size_t* size);
    GenTL::GC_ERROR devOpenDataStream(GenTL::DEV_HANDLE device, const char* id,
                                      GenTL::DS_HANDLE* stream);

    // Ports: the camera's port from DevGetPort, and the module handles as ports.
    GenTL::GC_ERROR readPort(GenTL::PORT_HANDLE port, uint64_t address, void* buffer, size_t* size);
    GenTL::GC_ERROR writePort(GenTL::PORT_HANDLE port, uint64_t address, const void* buffer,
                              size_t* size);
    GenTL::GC_ERROR readPortStacked(GenTL::PORT_HANDLE port,
                                    GenTL::PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
    GenTL::GC_ERROR writePortStacked(GenTL::PORT_HANDLE port,
                                     GenTL::PORT_REGISTER_STACK_ENTRY* entries, size_t* count);
    GenTL::GC_ERROR getPortURL(GenTL::PORT_HANDLE port, char* url, size_t* size);
    GenTL::GC_ERROR getPortInfo(GenTL::PORT_HANDLE port, GenTL::PORT_INFO_CMD cmd,
                                GenTL::INFO_DATATYPE* type, void* buffer, size_t* size);
    GenTL::GC_ERROR getNumPortURLs(GenTL::PORT_HANDLE port, uint32_t* count);
    GenTL::GC_ERROR getPortURLInfo(GenTL::PORT_HANDLE port, uint32_t index, GenTL::URL_INFO_CMD cmd,
                                   GenTL::INFO_DATATYPE* type, void* buffer, size_t* size);

    // Whether the producer keeps a failure in the way of a thread's calls until it is read.
    bool stickyLastError() const;
    // Anything that needs the library initialised but does nothing here.
    GenTL::GC_ERROR notImplemented();

    // Control
    GenTL::GC_ERROR setScenario(const char* json, const char* baseDir);
    GenTL::GC_ERROR setFaults(int level, uint32_t ifIndex, uint32_t devIndex, const char* json);
    GenTL::GC_ERROR withCamera(uint32_t ifIndex, uint32_t devIndex,
                               const std::function<void(Camera&)>& fn);

private:
    enum class Kind { System, Interface, Device, Port };
    struct Entry {
        Kind kind;
        size_t iface = 0;
        size_t dev = 0;
        uint64_t session = 0;
        void* other = nullptr; // a device's port, a port's device
    };
    struct InterfaceModule {
        InterfaceConfig config;
        Faults faults;
        std::vector<std::shared_ptr<Camera>> cameras;
        void* handle = nullptr;
        bool listed = false; // the device list was updated since opening
        std::vector<Camera::Snapshot> snapshot;
    };

    Producer() = default;

    // How every entry point begins: the lock taken, the library initialised
    // (NOT_INITIALIZED) and, for those given one, the handle known (INVALID_HANDLE) and of
    // the module kind asked for (also INVALID_HANDLE). `fn` runs after these checks with
    // the lock held and returns the entry point's result.
    template <typename F>
    GenTL::GC_ERROR locked(F&& fn);
    template <Kind K, typename F>
    GenTL::GC_ERROR withHandle(void* handle, F&& fn);
    // Any kind: module handles are ports too.
    template <typename F>
    GenTL::GC_ERROR withPort(void* handle, F&& fn);

    const Entry* find(void* handle, Kind kind) const;
    void* newHandle(const Entry& entry);
    void closeInterface(size_t index);
    void closeDevice(void* device);
    void dropEverything();
    std::optional<size_t> interfaceById(const char* id) const;
    std::shared_ptr<Camera> cameraById(size_t iface, const char* id) const;
    GenTL::GC_ERROR systemInfo(GenTL::TL_INFO_CMD cmd, InfoValue* out) const;
    GenTL::GC_ERROR interfaceInfo(size_t index, GenTL::INTERFACE_INFO_CMD cmd,
                                  InfoValue* out) const;
    GenTL::GC_ERROR deviceInfo(Camera& camera, GenTL::DEVICE_INFO_CMD cmd, InfoValue* out) const;
    GenTL::GC_ERROR modulePortInfo(const Entry& e, GenTL::PORT_INFO_CMD cmd, InfoValue* out) const;
    // The camera behind a port from DevGetPort and its session, for a transfer made after
    // the lock is left; module ports have no registers (NOT_IMPLEMENTED).
    GenTL::GC_ERROR portCamera(GenTL::PORT_HANDLE port, std::shared_ptr<Camera>* camera,
                               uint64_t* session);
    GenTL::GC_ERROR loadScenario(Scenario* scenario);
    GenTL::GC_ERROR initLocked();

    mutable std::mutex mutex_;
    bool initialised_ = false;
    Faults faults_;
    void* system_ = nullptr;
    bool interfacesListed_ = false;
    std::vector<InterfaceModule> interfaces_;
    std::unordered_map<void*, Entry> handles_;
    uintptr_t lastHandle_ = 0;
    std::optional<std::string> scenarioText_; // set at run time
    std::string scenarioBaseDir_;
};

} // namespace ZemSim
