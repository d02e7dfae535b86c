// An enumeration entry's implementation: the GenApi entry node it wraps.
#pragma once

#include <string>

#include "GenApi/GenApi.h"
#include "ZemCam/Device.h"
#include "ZemCam/EnumEntry.h"
#include "ZemCam/Types.h"

namespace ZemCam {

// Returned by entry lookups that find nothing: no owner, index -1, no node.
extern EnumEntry g_emptyEnumEntry;

class EnumEntryImpl {
public:
    // Wraps entry `node` (owned by the device's node map) as entry `index` of its
    // enumeration. A null owner and node make the placeholder.
    EnumEntryImpl(Device* owner, int index, GenApi::INode* node);
    EnumEntryImpl(const EnumEntryImpl&) = delete;
    EnumEntryImpl& operator=(const EnumEntryImpl&) = delete;

    bool IsValid() const { return m_entry != nullptr; }
    int GetIndex() const { return m_index; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetDisplayName() const { return m_displayName; }
    AccessMode GetAccessMode();
    // Behind EnumEntry::GetValue.
    Result GetValue(long* v);

private:
    Device* m_owner;
    int m_index;
    GenApi::INode* m_node;
    GenApi::IEnumEntry* m_entry;
    std::string m_name;
    std::string m_displayName;
};

} // namespace ZemCam
