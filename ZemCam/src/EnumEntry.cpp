// The public enumeration entry handle, and the placeholder entry.
#include "ZemCam/EnumEntry.h"

#include "EnumEntryImpl.h"

namespace ZemCam {

// A placeholder with no owner, index -1 and no node. IsValid is false, GetValue returns
// AccessDenied and GetAccessMode returns NI.
EnumEntry g_emptyEnumEntry(new EnumEntryImpl(nullptr, -1, nullptr));

EnumEntry::EnumEntry(EnumEntryImpl* impl) : m_impl(impl) {}

EnumEntry::~EnumEntry() {
    // The handle owns its impl.
    delete m_impl;
}

bool EnumEntry::IsValid() const {
    return m_impl->IsValid();
}

NodeType EnumEntry::GetType() const {
    return NodeType::EnumEntry;
}

const char* EnumEntry::GetName() const {
    return m_impl->GetName().c_str();
}

const char* EnumEntry::GetDisplayName() const {
    return m_impl->GetDisplayName().c_str();
}

AccessMode EnumEntry::GetAccessMode() {
    return m_impl->GetAccessMode();
}

bool EnumEntry::IsVisible() {
    // Reports visible for every entry, whatever the node says.
    return true;
}

int EnumEntry::GetIndex() const {
    return m_impl->GetIndex();
}

Result EnumEntry::GetValue(long* v) {
    return m_impl->GetValue(v);
}

} // namespace ZemCam
