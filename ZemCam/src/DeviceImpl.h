// The device's implementation: its GenTL handles, the register port it offers GenApi,
// the node map built from its description, and its features.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ChildRegistry.h"
#include "GenApi/GenApi.h"
#include "TLProducer.h"
#include "ZemCam/Device.h"
#include "ZemCam/Types.h"
#include "lock.h"
#include "xml_cache.h"

namespace ZemCam {

class Interface;

namespace Lib {

// Where a device's description lies, from its URL "<anything>;<address>;<length>[?...]",
// both numbers in hex. What precedes the first ';' (scheme and file name) is not
// interpreted. A text without a ';' after its first character, or one that ends right
// after the address, gives length 0.
struct DescriptionLocation {
    int64_t address = 0;
    int64_t length = 0;
};
DescriptionLocation ParseDescriptionURL(const char* text);

} // namespace Lib

class DeviceImpl {
public:
    // Stores the index; Open does the rest, once the owner's handle points here.
    explicit DeviceImpl(int index);
    // Closes, waits until the interface is done with the registration, then frees the
    // features, the node map and the port.
    ~DeviceImpl();
    DeviceImpl(const DeviceImpl&) = delete;
    DeviceImpl& operator=(const DeviceImpl&) = delete;

    // Opens device `index` of `parent` exclusively, gets its port, reads its description
    // and builds the node map and the features, then registers `owner` with the interface
    // (see Device::Device). Called once, by the constructor of `owner`. On failure the
    // GenTL device is closed again and nothing is registered.
    Result Open(Device* owner, Interface* parent, bool useXMLCache);
    // Unregisters, destroys the features and closes the GenTL device; the node map stays
    // until destruction. Safe to call repeatedly.
    void Close();
    bool IsOpened() const { return m_hDevice.load() != nullptr; }

    // One register transfer on the port, then the transfer pacing. Returns OK, NotOpened,
    // InvalidArgs (negative size, or null buffer with a size), Timeout or AccessError.
    Result Read(long address, void* buffer, long size);
    Result Write(long address, const void* buffer, long size);

    // Reads the description (from the XML cache when the device confirms it), loads the
    // node map, connects it to the port and builds the feature list. Runs under the lock.
    Result ScanFeatures(Device* owner, bool useXMLCache);
    // Destroys every feature (under the lock).
    void ReleaseFeatures();

    int GetNumFeatures() const { return m_numFeatures.load(); }
    // The feature at `index`, or g_emptyFeature (under the lock).
    Feature* GetFeature(int index) const;
    // The index of the feature of that name, or -1 (under the lock for a real name).
    int GetFeatureIndex(const char* name) const;

    int GetIndex() const { return m_index; }
    int GetInterfaceIndex() const { return m_interfaceIndex; }
    Interface* GetParent() const { return m_parent.load(); }
    const std::string& GetID() const { return m_id; }
    const std::string& GetVendorName() const { return m_vendorName; }
    const std::string& GetModelName() const { return m_modelName; }
    const std::string& GetTLType() const { return m_tlType; }
    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetUserDefinedName() const { return m_userDefinedName; }
    const std::string& GetSerialNumber() const { return m_serialNumber; }
    const std::string& GetVersion() const { return m_version; }
    AccessStatus GetAccessStatus() const { return m_accessStatus; }
    uint64_t GetTimestampFrequency() const { return m_timestampFrequency; }

    // The device's lock. Every feature operation, register transfer and Close takes it.
    // The firmware update locks it right after opening the device for an update and
    // unlocks it just before closing the device, so that nothing else touches the device
    // in between. Recursive: GenApi's port calls take it again on the same thread.
    Lib::DebugMutex& Mutex() const { return m_mutex; }
    // The device's node map, for GenApi's firmware updater; null until a description was
    // loaded. It stays valid until the Device is deleted, also after Close. Use it under
    // Mutex().
    GenApi::INodeMap* GetNodeMap() const { return m_nodeMap._Ptr(); }

private:
    Result OpenLocked(Device* owner, Interface* parent, bool useXMLCache);
    void FailedOpenCleanUp();
    // DevClose, with a failure logged.
    void CloseHandle(void* hDevice);
    Result Transfer(bool write, long address, void* buffer, long size);
    // The description's bytes (zipped or plain XML) with their length, from the cache or
    // read from the device; a failure code when it cannot be had. `cacheKey` receives the
    // description's cache key, whose URL text `cacheUrl` keeps, and `fromCache` whether the
    // bytes came from the cache.
    Result LoadDescription(bool useXMLCache, std::vector<uint8_t>* description,
                           Lib::XMLCacheKey* cacheKey, std::string* cacheUrl, bool* fromCache);
    // Whether a cached copy is the device's description: its first bytes as the device has
    // them and, when the device reports one, its SHA1 hash (a row that fails it is removed).
    bool ConfirmCached(const Lib::XMLCacheKey& key, const Lib::DescriptionLocation& where,
                       const std::vector<uint8_t>& cached);
    // Builds the node map; a cached description that does not load is removed from the cache
    // and read from the device instead (`loaded` receives the outcome of that reading).
    Result LoadCachedOrRead(std::vector<uint8_t>& description, bool fromCache,
                            const Lib::XMLCacheKey& key, Result* loaded);
    Result LoadNodeMap(const std::vector<uint8_t>& description);
    void BuildFeatureList(Device* owner);

    const int32_t m_index;
    int32_t m_interfaceIndex = -1;
    bool m_valid = false;
    std::string m_id;
    std::string m_vendorName;
    std::string m_modelName;
    std::string m_tlType;
    std::string m_displayName;
    std::string m_userDefinedName;
    std::string m_serialNumber;
    std::string m_version;
    AccessStatus m_accessStatus = AccessStatus::Unknown;
    uint64_t m_timestampFrequency = 0;
    std::atomic<Interface*> m_parent{nullptr};
    Lib::TLProducer* m_producer = nullptr;
    std::atomic<void*> m_hDevice{nullptr};
    void* m_hPort = nullptr;
    // The register port GenApi reads and writes through (a CustomPort serving this object).
    std::unique_ptr<GenApi::IPort> m_port;
    GenApi::CNodeMapRef m_nodeMap{"Device"};
    std::atomic<int32_t> m_numFeatures{0};
    std::vector<std::unique_ptr<Feature>> m_features;
    std::unordered_map<std::string, int> m_featureIndex;
    // The interface's registry of open devices, kept from opening to destruction so that
    // unregistering never needs the interface itself.
    std::shared_ptr<Lib::ChildRegistry<Device>> m_registry;
    mutable Lib::DebugMutex m_mutex;
};

} // namespace ZemCam

// A log statement about this device: "Device #<interface>:<index>" and the message.
#define ZEM_DEVICE_LOG(level, message)                                                             \
    ZEM_LOG(level, "Device #" << m_interfaceIndex << ":" << m_index << message)
