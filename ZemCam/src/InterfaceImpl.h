// The interface's implementation: its GenTL handle, the cached device information and
// the registry of the devices opened on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "ChildRegistry.h"
#include "TLProducer.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Types.h"
#include "lock.h"

namespace ZemCam {

class Device;
class Transport;

// Cached information of one device of the interface's list.
struct DeviceInfo {
    bool valid = false;
    std::string id;
    std::string vendorName;
    std::string modelName;
    std::string tlType;
    std::string displayName;
    std::string userDefinedName;
    std::string serialNumber;
    std::string version;
    AccessStatus accessStatus = AccessStatus::Unknown; // the producer's number, unchanged
    uint64_t timestampFrequency = 0;
};

// What a lookup of an index out of range or unreadable yields.
extern const DeviceInfo g_emptyDeviceInfo;

class InterfaceImpl {
public:
    // Stores the index; Open does the rest, once the owner's handle points here.
    explicit InterfaceImpl(int index);
    // Closes (a no-op after Interface::~Interface), then frees the caches.
    ~InterfaceImpl();
    InterfaceImpl(const InterfaceImpl&) = delete;
    InterfaceImpl& operator=(const InterfaceImpl&) = delete;

    // Opens interface `index` of `parent` and registers `owner` with it (see
    // Interface::Interface). Called once, by the constructor of `owner`.
    Result Open(Interface* owner, Transport* parent);
    void Close();
    bool IsOpened() const { return m_handle.load() != nullptr; }
    // Behind Interface::UpdateDeviceList.
    Result UpdateChildren(int timeoutMs, bool* changed);

    int GetIndex() const { return m_index; }
    Transport* GetParent() const { return m_parent.load(); }
    const std::string& GetID() const { return m_id; }
    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetTLType() const { return m_tlType; }
    int GetNumDevices() const { return m_numDevices.load(); }

    // The information of device `index`, read on first use when `useCache` is set and
    // every time otherwise; g_emptyDeviceInfo for an index out of range or one the
    // producer cannot tell (with `useCache`, not asked again until the list changes).
    const DeviceInfo& GetChildInfo(int index, bool useCache);

    // The registry of open devices. A device checks IsChildOpened(index) before opening,
    // registers with SetChild(index, this) once open, and unregisters with
    // SetChild(index, nullptr) when it closes, after its last producer call: the
    // interface, and the transport after it, close and unload once no device is
    // registered. SetChild is a template only so that the close call is compiled where
    // Device is complete (in the device module).
    bool IsChildOpened(int index) const { return m_children->IsOpened(index); }
    template <typename DeviceT>
    void SetChild(int index, DeviceT* device) {
        m_children->Set(index, device, [](Device* d) { static_cast<DeviceT*>(d)->Close(); });
    }
    void SetChild(int index, std::nullptr_t) { m_children->Set(index, nullptr, nullptr); }
    // Closes every open device and drops the device information cache.
    void ReleaseAllChildren();
    // The registry itself: a device that keeps it can unregister, and wait out a
    // ReleaseAllChildren before it frees itself (WaitForCloseAll), even after the
    // interface is gone.
    const std::shared_ptr<Lib::ChildRegistry<Device>>& GetChildRegistry() const {
        return m_children;
    }

    // What a device opens with: the transport's producer and this interface's handle,
    // both null while closed. Read them under GetMutex().
    Lib::TLProducer* GetProducer() const { return m_producer; }
    void* GetHandle() const { return m_handle.load(); }
    // Guards every operation. A device holds it while it checks, opens and registers, so
    // that the interface cannot close in between. Lock order: interface, then device; a
    // closing device takes its own lock only (SetChild needs no other).
    Lib::DebugMutex& GetMutex() const { return m_mutex; }

private:
    Result OpenLocked(Interface* owner, Transport* parent);

    const int32_t m_index;
    bool m_infoValid = false;
    std::string m_id;
    std::string m_displayName;
    std::string m_tlType;
    std::atomic<Transport*> m_parent{nullptr};
    Lib::TLProducer* m_producer = nullptr;
    std::atomic<void*> m_handle{nullptr};
    std::atomic<int32_t> m_numDevices{0};
    std::unordered_map<int, std::unique_ptr<DeviceInfo>> m_deviceInfo;
    std::shared_ptr<Lib::ChildRegistry<Device>> m_children;
    // The transport's registry, kept from opening to destruction.
    std::shared_ptr<Lib::ChildRegistry<Interface>> m_parentRegistry;
    mutable Lib::DebugMutex m_mutex;
};

} // namespace ZemCam
