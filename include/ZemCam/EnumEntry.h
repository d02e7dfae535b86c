// One entry of an enumeration feature.
#pragma once

#include "ZemCam/Export.h"
#include "ZemCam/INode.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class EnumEntryImpl;

// An entry of an enumeration Feature, owned by it and valid while its device is open.
// Lookups that find nothing return a placeholder entry whose IsValid() is false.
class ZEMCAM_API EnumEntry : public INode {
public:
    // Takes ownership of `impl`; entries are made by the library.
    explicit EnumEntry(EnumEntryImpl* impl);
    ~EnumEntry() override;
    EnumEntry(const EnumEntry&) = delete;
    EnumEntry& operator=(const EnumEntry&) = delete;

    // True when the entry stands for a real entry node.
    bool IsValid() const override;
    // Always EnumEntry.
    NodeType GetType() const override;
    // The symbolic name ("" for the placeholder).
    const char* GetName() const override;
    const char* GetDisplayName() const override;
    // The entry node's access mode; NI for the placeholder or when it cannot be told.
    AccessMode GetAccessMode() override;
    // Always true.
    bool IsVisible() override;
    // Position in its feature's entry list; -1 for the placeholder.
    int GetIndex() const;
    // The entry's integer value into `v` (may be null; cleared first). Returns OK,
    // AccessDenied (placeholder) or AccessError (the device could not tell).
    Result GetValue(long* v);

    // The library's own view of the entry; of no use outside the library.
    EnumEntryImpl* GetImpl() const { return m_impl; }

private:
    EnumEntryImpl* m_impl;
};

} // namespace ZemCam
