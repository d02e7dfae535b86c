// The transport's implementation: the producer it owns, the system module, the cached
// interface information and the registry of the interfaces opened on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "ChildRegistry.h"
#include "TLProducer.h"
#include "ZemCam/Transport.h"
#include "lock.h"

namespace ZemCam {

class Interface;

// Cached information of one interface of the transport's list.
struct InterfaceInfo {
    bool valid = false;
    std::string id;
    std::string displayName;
    std::string tlType;
};

// What a lookup of an index out of range or unreadable yields.
extern const InterfaceInfo g_emptyInterfaceInfo;

class TransportImpl {
public:
    // Loads and opens (see Transport::Transport).
    TransportImpl(const char* ctiPath, Result* result);
    // Closes, then frees the caches and the producer.
    ~TransportImpl();
    TransportImpl(const TransportImpl&) = delete;
    TransportImpl& operator=(const TransportImpl&) = delete;

    void Close();
    bool IsOpened() const { return m_systemHandle.load() != nullptr; }
    // Behind Transport::UpdateInterfaceList.
    Result UpdateChildren(int timeoutMs, bool* changed);
    int GetNumInterfaces() const { return m_numInterfaces.load(); }

    // The cached information of interface `index`, read on first use; g_emptyInterfaceInfo
    // for an index out of range or one the producer cannot tell (not asked again until
    // the list changes).
    const InterfaceInfo& GetChildInfo(int index);

    // The registry of open interfaces. An interface registers once it is open and
    // unregisters while it closes.
    bool IsChildOpened(int index) const { return m_children->IsOpened(index); }
    void SetChild(int index, Interface* iface);
    // Closes every open interface and drops the interface information cache.
    void ReleaseAllChildren();
    // The registry itself, which an interface keeps so that it can unregister even after
    // the transport is gone.
    const std::shared_ptr<Lib::ChildRegistry<Interface>>& GetChildRegistry() const {
        return m_children;
    }

    // What an interface opens with. The producer lives as long as this object; it is
    // unloaded only after every interface is closed. Call under GetMutex().
    Lib::TLProducer* GetProducer() const { return m_producer.get(); }
    void* GetSystemHandle() const { return m_systemHandle.load(); }
    // Guards every operation. Lock order: transport, then interface, then device; a
    // closing child takes only its own lock (its parent's registry has a lock of its own).
    Lib::DebugMutex& GetMutex() const { return m_mutex; }

    // System information, written only while opening.
    struct SystemInfo {
        std::string id;
        std::string vendorName;
        std::string modelName;
        std::string version;
        std::string tlType;
        std::string name;
        std::string pathName;
        std::string displayName;
        int32_t charEncoding = 0;
        uint32_t tlMajorVersion = 0;
        uint32_t tlMinorVersion = 0;
    };
    const SystemInfo& GetSystemInfo() const { return m_info; }
    // The producer file's real path (links and relative parts resolved), written only while
    // opening: with the device ID, it names a camera for every process of the machine,
    // whatever path each loaded the producer by. "" when it cannot be resolved.
    const std::string& GetProducerPath() const { return m_producerPath; }

private:
    Result Open(const char* path);
    void ReadSystemInfo();

    std::unique_ptr<Lib::TLProducer> m_producer;
    bool m_libInitialised = false;
    std::atomic<void*> m_systemHandle{nullptr};
    SystemInfo m_info;
    std::string m_producerPath;
    std::atomic<int32_t> m_numInterfaces{0};
    std::unordered_map<int, std::unique_ptr<InterfaceInfo>> m_interfaceInfo;
    std::shared_ptr<Lib::ChildRegistry<Interface>> m_children;
    mutable Lib::DebugMutex m_mutex;
};

} // namespace ZemCam
