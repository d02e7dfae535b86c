// Opening and closing a device, its register transfers, and the port GenApi reads and
// writes the device's registers through.
#include "DeviceImpl.h"

#include "InterfaceImpl.h"
#include "ZemCam/Interface.h"
#include "common.h"
#include "log.h"

namespace ZemCam {

namespace {

// The device's register port as GenApi sees it. GenApi expects failures as GenICam
// exceptions; they carry this file and line.
class CustomPort : public GenApi::IPort {
public:
    explicit CustomPort(DeviceImpl* device) : m_device(device) {}

    GenApi::EAccessMode GetAccessMode() const override {
        return m_device->IsOpened() ? GenApi::RW : GenApi::NA;
    }

    void Read(void* pBuffer, int64_t Address, int64_t Length) override {
        const Result result = m_device->Read(Address, pBuffer, Length);
        if (result == Timeout) {
            GCTHROW(TimeoutException, "Port read timeout");
        }
        if (result != OK) {
            GCTHROW(AccessException, "Port read access error");
        }
    }

    void Write(const void* pBuffer, int64_t Address, int64_t Length) override {
        const Result result = m_device->Write(Address, pBuffer, Length);
        if (result == Timeout) {
            GCTHROW(TimeoutException, "Port write timeout");
        }
        if (result != OK) {
            GCTHROW(AccessException, "Port write access error");
        }
    }

private:
    DeviceImpl* m_device;
};

Result OpenFailure(int32_t err) {
    switch (err) {
    case GenTL::GC_ERR_ACCESS_DENIED:
        return AccessDenied;
    case GenTL::GC_ERR_RESOURCE_IN_USE:
        return StillOpened;
    default:
        return IOError;
    }
}

} // namespace

DeviceImpl::DeviceImpl(int index) : m_index(index), m_port(std::make_unique<CustomPort>(this)) {}

DeviceImpl::~DeviceImpl() {
    Close();
    // An interface that is closing its devices may have copied this one's registration
    // before it was removed; it must be done with it before the memory goes.
    if (m_registry) {
        m_registry->WaitForCloseAll();
    }
    m_nodeMap._Destroy();
}

Result DeviceImpl::Open(Device* owner, Interface* parent, bool useXMLCache) {
    if (!parent || !owner) {
        ZEM_LOG(Error, "Device Open(" << m_index << ") fail -- invalid parent");
        return InvalidArgs;
    }
    // Held from the check to the registration, so that two opens of one index cannot both
    // pass the check, and the interface cannot close (and the producer go) meanwhile.
    ZEM_LOCK(parent->GetImpl()->GetMutex());
    const Result result = OpenLocked(owner, parent, useXMLCache);
    if (result != OK) {
        FailedOpenCleanUp();
    }
    return result;
}

Result DeviceImpl::OpenLocked(Device* owner, Interface* parent, bool useXMLCache) {
    InterfaceImpl& iface = *parent->GetImpl();
    m_interfaceIndex = iface.GetIndex();
    m_producer = iface.GetProducer();
    void* const hInterface = iface.GetHandle();

    const DeviceInfo& info = iface.GetChildInfo(m_index, true);
    m_valid = info.valid;
    m_id = info.id;
    m_vendorName = info.vendorName;
    m_modelName = info.modelName;
    m_tlType = info.tlType;
    m_displayName = info.displayName;
    m_userDefinedName = info.userDefinedName;
    m_serialNumber = info.serialNumber;
    m_version = info.version;
    m_accessStatus = info.accessStatus;
    m_timestampFrequency = info.timestampFrequency;
    // A closed interface has no producer to open with; its records are gone as well.
    if (!m_valid || !m_producer || !hInterface) {
        ZEM_DEVICE_LOG(Error, " open fail -- invalid index");
        return InvalidArgs;
    }
    if (iface.IsChildOpened(m_index)) {
        ZEM_DEVICE_LOG(Error, " open fail -- still opened");
        return StillOpened;
    }

    void* hDevice = nullptr;
    int32_t err = m_producer->IFOpenDevice(hInterface, m_id.c_str(), GenTL::DEVICE_ACCESS_EXCLUSIVE,
                                           &hDevice);
    if (err == GenTL::GC_ERR_SUCCESS && !hDevice) {
        err = GenTL::GC_ERR_ERROR;
    }
    if (err != GenTL::GC_ERR_SUCCESS) {
        ZEM_DEVICE_LOG(Error, " open fail -- " << Lib::GCErrorName(err));
        return OpenFailure(err);
    }
    m_hDevice.store(hDevice);

    void* hPort = nullptr;
    if (m_producer->DevGetPort(hDevice, &hPort) != GenTL::GC_ERR_SUCCESS || !hPort) {
        ZEM_DEVICE_LOG(Error, " open fail -- cannot get port");
        return IOError;
    }
    m_hPort = hPort;

    const Result scanned = ScanFeatures(owner, useXMLCache);
    if (scanned != OK) {
        ZEM_DEVICE_LOG(Info, " open fail -- scan features fail");
        return scanned;
    }

    ZEM_DEVICE_LOG(Info, " open OK");
    m_registry = iface.GetChildRegistry();
    iface.SetChild(m_index, owner);
    m_parent.store(parent);
    return OK;
}

void DeviceImpl::FailedOpenCleanUp() {
    ReleaseFeatures();
    m_hPort = nullptr;
    if (void* hDevice = m_hDevice.exchange(nullptr)) {
        CloseHandle(hDevice);
    }
}

void DeviceImpl::Close() {
    ZEM_LOCK(m_mutex);
    void* const hDevice = m_hDevice.load();
    if (!hDevice) {
        return;
    }
    ZEM_DEVICE_LOG(Info, " close");
    ReleaseFeatures();
    CloseHandle(hDevice);
    m_hPort = nullptr;
    m_hDevice.store(nullptr);
    // Unregistered only after the last producer call: the interface closes, and the
    // transport unloads the producer, once no device is registered.
    if (m_parent.exchange(nullptr)) {
        m_registry->Set(m_index, nullptr, nullptr);
    }
}

void DeviceImpl::CloseHandle(void* hDevice) {
    // A producer that cannot close a device may keep it open (and busy for others) after
    // we let it go: worth a line even though there is nothing more to do.
    const int32_t err = m_producer->DevClose(hDevice);
    if (err != GenTL::GC_ERR_SUCCESS) {
        ZEM_DEVICE_LOG(Warning, " close fail -- " << Lib::GCErrorName(err));
    }
}

Result DeviceImpl::Read(long address, void* buffer, long size) {
    return Transfer(false, address, buffer, size);
}

Result DeviceImpl::Write(long address, const void* buffer, long size) {
    // The producer's write takes a const buffer; Transfer only passes it on.
    return Transfer(true, address, const_cast<void*>(buffer), size);
}

Result DeviceImpl::Transfer(bool write, long address, void* buffer, long size) {
    const char* const what = write ? " Write fail" : " Read fail";
    ZEM_LOCK(m_mutex);
    if (!m_hPort) {
        ZEM_DEVICE_LOG(Error, what << " -- port is not opened");
        return NotOpened;
    }
    // A negative size would reach the producer as a huge length.
    if (size < 0 || (!buffer && size > 0)) {
        ZEM_DEVICE_LOG(Error, what << " addr=" << std::hex << static_cast<unsigned long>(address)
                                   << " size=" << size << " -- invalid buffer");
        return InvalidArgs;
    }
    size_t length = static_cast<size_t>(size);
    const uint64_t where = static_cast<uint64_t>(address);
    const int32_t err = write ? m_producer->GCWritePort(m_hPort, where, buffer, &length)
                              : m_producer->GCReadPort(m_hPort, where, buffer, &length);
    if (err == GenTL::GC_ERR_TIMEOUT) {
        ZEM_DEVICE_LOG(Warning, what << " addr=" << std::hex << static_cast<unsigned long>(address)
                                     << " size=" << size << " -- timeout");
        return Timeout;
    }
    if (err != GenTL::GC_ERR_SUCCESS) {
        ZEM_DEVICE_LOG(Warning, what << " addr=" << std::hex << static_cast<unsigned long>(address)
                                     << " size=" << size << " -- " << Lib::GCErrorName(err));
        return AccessError;
    }
    Lib::AccessWait(size);
    return OK;
}

} // namespace ZemCam
