// The public device handle: every operation forwards to its DeviceImpl.
#include "ZemCam/Device.h"

#include "DeviceImpl.h"
#include "ZemCam/XMLCache.h"

namespace ZemCam {

// The impl exists before Open runs, so a failed open still leaves a usable handle that reports
// IsOpened false. On failure, Open has already closed the GenTL device and registered nothing. The
// outcome goes only to the optional `result`.
Device::Device(Interface* parent, int index, bool useXMLCache, Result* result)
    : m_impl(new DeviceImpl(index)) {
    // Opened only now, so that the handle the interface registers already leads here.
    const Result opened = m_impl->Open(this, parent, useXMLCache);
    if (result) {
        *result = opened;
    }
}

// The cache choice is read from GetXMLCacheEnable at construction time; later changes to it do not
// affect this device.
Device::Device(Interface* parent, int index, Result* result)
    : Device(parent, index, GetXMLCacheEnable(), result) {}

Device::~Device() {
    // Close returns early once the device handle is null, so the repeat inside the impl's
    // destructor is harmless. That destructor also waits out any CloseAll of the interface before
    // the memory is freed.
    m_impl->Close();
    delete m_impl;
}

void Device::Close() {
    m_impl->Close();
}

bool Device::IsOpened() const {
    return m_impl->IsOpened();
}

Interface* Device::GetParent() const {
    return m_impl->GetParent();
}

int Device::GetIndex() const {
    return m_impl->GetIndex();
}

const char* Device::GetID() const {
    // The pointer leads into a string of the impl that only the open step sets, so it stays valid
    // while the Device lives.
    return m_impl->GetID().c_str();
}

const char* Device::GetVendorName() const {
    return m_impl->GetVendorName().c_str();
}

const char* Device::GetModelName() const {
    return m_impl->GetModelName().c_str();
}

const char* Device::GetTLType() const {
    return m_impl->GetTLType().c_str();
}

const char* Device::GetDisplayName() const {
    return m_impl->GetDisplayName().c_str();
}

const char* Device::GetUserDefinedName() const {
    return m_impl->GetUserDefinedName().c_str();
}

const char* Device::GetSerialNumber() const {
    return m_impl->GetSerialNumber().c_str();
}

const char* Device::GetVersion() const {
    return m_impl->GetVersion().c_str();
}

AccessStatus Device::GetAccessStatus() const {
    return m_impl->GetAccessStatus();
}

std::uint64_t Device::GetTimestampFrequency() const {
    return m_impl->GetTimestampFrequency();
}

Result Device::Read(unsigned long address, void* buffer, int size) {
    // The address is cast back to uint64_t in Transfer. A negative `size` is refused there with
    // InvalidArgs before the producer sees it.
    return m_impl->Read(static_cast<long>(address), buffer, size);
}

Result Device::Write(unsigned long address, const void* buffer, int size) {
    return m_impl->Write(static_cast<long>(address), buffer, size);
}

int Device::GetNumFeatures() const {
    return m_impl->GetNumFeatures();
}

Feature* Device::GetFeature(int index) const {
    // Never null: an index outside 0..GetNumFeatures()-1 gives the shared g_emptyFeature.
    return m_impl->GetFeature(index);
}

int Device::GetFeatureIndex(const char* name) const {
    // Gives -1 for a null, empty or unknown name.
    return m_impl->GetFeatureIndex(name);
}

} // namespace ZemCam
