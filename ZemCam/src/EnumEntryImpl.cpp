/*
 * Wraps one GenApi enumeration entry node for the public EnumEntry handle. The names are copied
 * once, in the constructor. The access mode and the value are read from the node on each call,
 * under the owning device's lock. GenApi exceptions become NI or AccessError instead of reaching
 * the caller.
 */
#include "EnumEntryImpl.h"

#include "DeviceImpl.h"
#include "log.h"

namespace ZemCam {

// m_entry is null when the node is not an IEnumEntry. Such an entry is invalid and keeps an empty
// name.
EnumEntryImpl::EnumEntryImpl(Device* owner, int index, GenApi::INode* node)
    : m_owner(owner), m_index(index), m_node(node),
      m_entry(dynamic_cast<GenApi::IEnumEntry*>(node)) {
    // Names that cannot be read stay empty; the entry is still listed.
    try {
        if (m_entry) {
            m_name = m_entry->GetSymbolic().c_str();
        }
        if (m_node) {
            m_displayName = m_node->GetDisplayName().c_str();
        }
    } catch (const std::exception& e) {
        ZEM_LOG(Debug, "Enum entry #" << m_index << " name unreadable -- " << e.what());
    }
}

AccessMode EnumEntryImpl::GetAccessMode() {
    if (!m_owner || !m_node) {
        return NI;
    }
    // The device lock serialises this node read with every other feature operation on the device.
    ZEM_LOCK(m_owner->GetImpl()->Mutex());
    try {
        return static_cast<AccessMode>(m_node->GetAccessMode());
    } catch (const std::exception& e) {
        ZEM_LOG(Debug, "Enum entry " << m_name << " access mode unreadable -- " << e.what());
        return NI;
    }
}

Result EnumEntryImpl::GetValue(long* v) {
    // Zeroed first, so the caller sees 0 on every failure path.
    if (v) {
        *v = 0;
    }
    if (!m_owner) {
        return AccessDenied;
    }
    ZEM_LOCK(m_owner->GetImpl()->Mutex());
    if (!m_entry) {
        return AccessDenied;
    }
    try {
        const int64_t value = m_entry->GetValue();
        if (v) {
            *v = value;
        }
        return OK;
    } catch (const std::exception& e) {
        ZEM_LOG(Debug, "Enum entry " << m_name << " value unreadable -- " << e.what());
        return AccessError;
    }
}

} // namespace ZemCam
