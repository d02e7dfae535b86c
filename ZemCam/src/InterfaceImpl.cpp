#include "InterfaceImpl.h"

#include <limits>

#include "TransportImpl.h"
#include "ZemCam/Transport.h"
#include "log.h"

namespace ZemCam {

const DeviceInfo g_emptyDeviceInfo{};

namespace {

// A count above what an int holds is kept as the largest int.
int32_t clampCount(uint32_t count) {
    const uint32_t max = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(count > max ? max : count);
}

} // namespace

InterfaceImpl::InterfaceImpl(int index)
    : m_index(index), m_children(std::make_shared<Lib::ChildRegistry<Device>>()) {}

InterfaceImpl::~InterfaceImpl() {
    Close();
    // A transport that is closing its interfaces may have copied this one's registration
    // before it was removed; it must be done with it before the memory goes.
    if (m_parentRegistry) {
        m_parentRegistry->WaitForCloseAll();
    }
}

Result InterfaceImpl::Open(Interface* owner, Transport* parent) {
    if (!parent) {
        ZEM_LOG(Error, "Interface Open(" << m_index << ") fail -- invalid parent");
        return InvalidArgs;
    }
    TransportImpl& transport = *parent->GetImpl();
    // Held from the check to the registration, so that two opens of one index cannot both
    // pass the check, and the transport cannot close or unload the producer meanwhile.
    ZEM_LOCK(transport.GetMutex());
    return OpenLocked(owner, parent);
}

Result InterfaceImpl::OpenLocked(Interface* owner, Transport* parent) {
    TransportImpl& transport = *parent->GetImpl();
    const InterfaceInfo& info = transport.GetChildInfo(m_index);
    m_infoValid = info.valid;
    m_id = info.id;
    m_displayName = info.displayName;
    m_tlType = info.tlType;
    if (!m_infoValid) {
        ZEM_LOG(Error, "Interface #" << m_index << " open fail -- invalid index");
        return InvalidArgs;
    }
    if (transport.IsChildOpened(m_index)) {
        ZEM_LOG(Error, "Interface #" << m_index << " open fail -- still opened");
        return StillOpened;
    }

    Lib::TLProducer* producer = transport.GetProducer();
    void* handle = nullptr;
    const int32_t err =
        producer->TLOpenInterface(transport.GetSystemHandle(), m_id.c_str(), &handle);
    if (err != GenTL::GC_ERR_SUCCESS || !handle) {
        ZEM_LOG(Error, "Interface #" << m_index << " open fail -- " << Lib::GCErrorName(err));
        return IOError;
    }

    ZEM_LOG(Info, "Interface #" << m_index << " open OK");
    m_producer = producer;
    m_handle.store(handle);
    m_parentRegistry = transport.GetChildRegistry();
    transport.SetChild(m_index, owner);
    m_parent.store(parent);
    return OK;
}

Result InterfaceImpl::UpdateChildren(int timeoutMs, bool* changed) {
    ZEM_LOCK(m_mutex);
    ZEM_LOG(Info, "Interface #" << m_index << " UpdateChildren timeout=" << timeoutMs);
    void* handle = m_handle.load();
    if (!handle) {
        ZEM_LOG(Info, "Interface #" << m_index << " UpdateChildren fail -- not opened");
        if (changed) {
            *changed = false;
        }
        return NotOpened;
    }

    // Read as a byte: a producer may answer any non-zero value for true.
    uint8_t flag = 0;
    const uint64_t timeout = timeoutMs < 0 ? GENTL_INFINITE : static_cast<uint64_t>(timeoutMs);
    const int32_t err =
        m_producer->IFUpdateDeviceList(handle, reinterpret_cast<GenTL::bool8_t*>(&flag), timeout);
    const bool producerChanged = flag != 0;
    if (changed) {
        *changed = err == GenTL::GC_ERR_SUCCESS && producerChanged;
    }
    if (err != GenTL::GC_ERR_SUCCESS) {
        ZEM_LOG(Info,
                "Interface #" << m_index << " UpdateChildren fail -- " << Lib::GCErrorName(err));
        return IOError;
    }

    uint32_t count = 0;
    if (m_producer->IFGetNumDevices(handle, &count) != GenTL::GC_ERR_SUCCESS) {
        count = 0;
    }
    const int32_t stored = clampCount(count);
    if (producerChanged || stored != m_numDevices.load()) {
        ReleaseAllChildren();
        m_numDevices.store(stored);
        ZEM_LOG(Info, "IFUpdateDeviceList num=" << stored);
    }
    ZEM_LOG(Info, "Interface #" << m_index << " UpdateChildren OK -- chagned="
                                << (producerChanged ? 1 : 0) << " devices=" << count);
    return OK;
}

const DeviceInfo& InterfaceImpl::GetChildInfo(int index, bool useCache) {
    ZEM_LOCK(m_mutex);
    if (index < 0 || index >= m_numDevices.load()) {
        ZEM_LOG(Error, "Interface #" << m_index << " get Device #" << index
                                     << " info fail -- invalid index");
        return g_emptyDeviceInfo;
    }
    if (useCache) {
        auto cached = m_deviceInfo.find(index);
        if (cached != m_deviceInfo.end()) {
            return cached->second ? *cached->second : g_emptyDeviceInfo;
        }
    }

    using Lib::TLProducer;
    // A closed interface has no producer to ask; its queries fail like a refused one.
    void* handle = m_handle.load();
    const TLProducer::ChildIdFn childId = handle ? m_producer->IFGetDeviceID : nullptr;
    auto info = std::make_unique<DeviceInfo>();
    if (TLProducer::GetChildID(childId, handle, index, &info->id) != GenTL::GC_ERR_SUCCESS) {
        m_deviceInfo[index] = nullptr;
        return g_emptyDeviceInfo;
    }
    info->valid = true;
    const TLProducer::ChildInfoFn childInfo = m_producer->IFGetDeviceInfo;
    const std::string& id = info->id;
    // A value that cannot be read stays empty or 0.
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_VENDOR, &info->vendorName);
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_MODEL, &info->modelName);
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_TLTYPE, &info->tlType);
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_DISPLAYNAME,
                             &info->displayName);
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_VERSION, &info->version);
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_SERIAL_NUMBER,
                             &info->serialNumber);
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_USER_DEFINED_NAME,
                             &info->userDefinedName);
    int32_t accessStatus = 0;
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_ACCESS_STATUS,
                             &accessStatus);
    info->accessStatus = static_cast<AccessStatus>(accessStatus);
    TLProducer::GetChildInfo(childInfo, handle, id, GenTL::DEVICE_INFO_TIMESTAMP_FREQUENCY,
                             &info->timestampFrequency);

    std::unique_ptr<DeviceInfo>& slot = m_deviceInfo[index];
    slot = std::move(info);
    return *slot;
}

void InterfaceImpl::ReleaseAllChildren() {
    ZEM_LOCK(m_mutex);
    m_children->CloseAll();
    m_deviceInfo.clear();
}

void InterfaceImpl::Close() {
    ZEM_LOCK(m_mutex);
    // Devices go first: they call the producer through this interface.
    ReleaseAllChildren();
    void* handle = m_handle.load();
    if (!handle) {
        return;
    }
    ZEM_LOG(Info, "Interface #" << m_index << " close");
    const int32_t err = m_producer->IFClose(handle);
    if (err != GenTL::GC_ERR_SUCCESS) {
        ZEM_LOG(Warning, "Interface #" << m_index << " close fail -- " << Lib::GCErrorName(err));
    }
    // Closed whether IFClose succeeded or not.
    m_handle.store(nullptr);
    m_producer = nullptr;
    // Unregistered only after the last producer call: the transport unloads the producer
    // once no interface is registered.
    if (m_parent.exchange(nullptr)) {
        m_parentRegistry->Set(m_index, nullptr, nullptr);
    }
}

} // namespace ZemCam
