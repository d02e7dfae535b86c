// The public interface handle: every operation forwards to its InterfaceImpl.
#include "ZemCam/Interface.h"

#include "InterfaceImpl.h"

namespace ZemCam {

// The handle is built even when opening fails; only `result`, when given, reports the failure.
Interface::Interface(Transport* parent, int index, Result* result)
    : m_impl(new InterfaceImpl(index)) {
    // Opened only now, so that the handle the transport registers already leads here.
    const Result opened = m_impl->Open(this, parent);
    if (result) {
        *result = opened;
    }
}

// Close runs before delete so devices and the producer handle are released while the
// implementation is whole; after an explicit Close this finds no handle and only releases children
// again.
Interface::~Interface() {
    m_impl->Close();
    delete m_impl;
}

void Interface::Close() {
    m_impl->Close();
}

bool Interface::IsOpened() const {
    return m_impl->IsOpened();
}

Transport* Interface::GetParent() const {
    return m_impl->GetParent();
}

int Interface::GetIndex() const {
    return m_impl->GetIndex();
}

const char* Interface::GetID() const {
    return m_impl->GetID().c_str();
}

const char* Interface::GetDisplayName() const {
    return m_impl->GetDisplayName().c_str();
}

const char* Interface::GetTLType() const {
    return m_impl->GetTLType().c_str();
}

// A negative timeout waits without limit; *changed is false whenever the update fails.
Result Interface::UpdateDeviceList(int timeoutMs, bool* changed) {
    return m_impl->UpdateChildren(timeoutMs, changed);
}

int Interface::GetNumDevices() const {
    return m_impl->GetNumDevices();
}

// Each device query reads the cached info for `index`, asking the producer only on first use; an
// index outside the last updated count gives empty text. The strings live in that cache, which
// UpdateDeviceList clears when the list changes.
const char* Interface::GetDeviceID(int index) {
    return m_impl->GetChildInfo(index, true).id.c_str();
}

const char* Interface::GetDeviceVendorName(int index) {
    return m_impl->GetChildInfo(index, true).vendorName.c_str();
}

const char* Interface::GetDeviceModelName(int index) {
    return m_impl->GetChildInfo(index, true).modelName.c_str();
}

const char* Interface::GetDeviceTLType(int index) {
    return m_impl->GetChildInfo(index, true).tlType.c_str();
}

const char* Interface::GetDeviceDisplayName(int index) {
    return m_impl->GetChildInfo(index, true).displayName.c_str();
}

const char* Interface::GetDeviceUserDefinedName(int index) {
    return m_impl->GetChildInfo(index, true).userDefinedName.c_str();
}

const char* Interface::GetDeviceSerialNumber(int index) {
    return m_impl->GetChildInfo(index, true).serialNumber.c_str();
}

const char* Interface::GetDeviceVersion(int index) {
    return m_impl->GetChildInfo(index, true).version.c_str();
}

AccessStatus Interface::GetDeviceAccessStatus(int index) {
    return m_impl->GetChildInfo(index, true).accessStatus;
}

// 0 when the producer cannot give the value or the index is out of range.
std::uint64_t Interface::GetDeviceTimestampFrequency(int index) {
    return m_impl->GetChildInfo(index, true).timestampFrequency;
}

} // namespace ZemCam
