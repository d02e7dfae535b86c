// The public transport handle: every operation forwards to its TransportImpl.
#include "ZemCam/Transport.h"

#include "TransportImpl.h"

namespace ZemCam {

// The constructor does not throw when opening fails. The outcome goes to *result, and a failed
// transport answers with empty strings, zeros and IsOpened false.
Transport::Transport(const char* ctiPath, Result* result)
    : m_impl(new TransportImpl(ctiPath, result)) {}

// TransportImpl's destructor closes again; that pass finds the handle null and the library closed,
// so it skips TLClose and GCCloseLib.
Transport::~Transport() {
    m_impl->Close();
    delete m_impl;
}

void Transport::Close() {
    m_impl->Close();
}

bool Transport::IsOpened() const {
    return m_impl->IsOpened();
}

// The string is written only while opening, so this pointer stays valid and unchanged for as long
// as the transport lives; the same holds for the other system getters.
const char* Transport::GetID() const {
    return m_impl->GetSystemInfo().id.c_str();
}

const char* Transport::GetVendorName() const {
    return m_impl->GetSystemInfo().vendorName.c_str();
}

const char* Transport::GetModelName() const {
    return m_impl->GetSystemInfo().modelName.c_str();
}

const char* Transport::GetVersion() const {
    return m_impl->GetSystemInfo().version.c_str();
}

const char* Transport::GetTLType() const {
    return m_impl->GetSystemInfo().tlType.c_str();
}

const char* Transport::GetName() const {
    return m_impl->GetSystemInfo().name.c_str();
}

const char* Transport::GetPathname() const {
    return m_impl->GetSystemInfo().pathName.c_str();
}

const char* Transport::GetDisplayName() const {
    return m_impl->GetSystemInfo().displayName.c_str();
}

int Transport::GetCharEncoding() const {
    return m_impl->GetSystemInfo().charEncoding;
}

unsigned int Transport::GetTLMajorVersion() const {
    return m_impl->GetSystemInfo().tlMajorVersion;
}

unsigned int Transport::GetTLMinorVersion() const {
    return m_impl->GetSystemInfo().tlMinorVersion;
}

// A negative timeout waits without limit. When the list changed, every open interface is closed
// and the interface strings returned before are freed.
Result Transport::UpdateInterfaceList(int timeoutMs, bool* changed) {
    return m_impl->UpdateChildren(timeoutMs, changed);
}

int Transport::GetNumInterfaces() const {
    return m_impl->GetNumInterfaces();
}

// An index out of range yields "". The pointer lives until UpdateInterfaceList finds a change or
// the transport closes, because both clear the cache.
const char* Transport::GetInterfaceID(int index) const {
    return m_impl->GetChildInfo(index).id.c_str();
}

const char* Transport::GetInterfaceDisplayName(int index) const {
    return m_impl->GetChildInfo(index).displayName.c_str();
}

const char* Transport::GetInterfaceTLType(int index) const {
    return m_impl->GetChildInfo(index).tlType.c_str();
}

} // namespace ZemCam
