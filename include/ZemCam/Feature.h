// One feature of an open device: typed reads and writes, limits and commands.
#pragma once

#include "ZemCam/EnumEntry.h"
#include "ZemCam/Export.h"
#include "ZemCam/INode.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class FeatureImpl;

// A feature of a Device, owned by it and valid while the device is open. Lookups that
// find nothing return a placeholder feature whose IsValid() is false and whose value
// operations return AccessDenied. No operation throws: failures of the device or of
// the description's rules (range, access) come back as AccessError.
class ZEMCAM_API Feature : public INode {
public:
    // Takes ownership of `impl`; features are made by the library.
    explicit Feature(FeatureImpl* impl);
    ~Feature() override;
    Feature(const Feature&) = delete;
    Feature& operator=(const Feature&) = delete;

    // False only for the placeholder.
    bool IsValid() const override;
    // Integer, Enumeration, Float, Boolean, String or Command; Unknown for the placeholder.
    NodeType GetType() const override;
    // The name without name space.
    const char* GetName() const override;
    const char* GetDisplayName() const override;
    // The current access mode; NI for the placeholder or when it cannot be told.
    AccessMode GetAccessMode() override;
    // Available (WO, RO or RW) and not invisible; false when it cannot be told.
    bool IsVisible() override;
    // Position in the device's feature list; -1 for the placeholder.
    int GetIndex() const;

    // The value as text into `*text` (non-null), valid until the next text read of this
    // feature. Returns OK, InvalidArgs, AccessDenied (no value) or AccessError.
    Result GetValue(const char** text);
    // The value converted to the asked kind (out-parameter non-null, cleared first).
    // Returns OK, InvalidArgs, AccessDenied (commands, placeholder) or AccessError.
    Result GetValue(long* v);
    Result GetValue(double* v);
    Result GetValue(int* v);
    Result GetValue(bool* v);
    // Writes the value, converted to the feature's kind, with verification. Returns OK,
    // InvalidArgs (null text), AccessDenied (commands, placeholder) or AccessError
    // (rejected by the device or its description).
    Result SetValue(long v);
    Result SetValue(double v);
    Result SetValue(const char* text);

    // Limits of Integer, Float and Boolean features (out-parameter non-null, cleared
    // first). Returns OK, InvalidArgs, AccessDenied (other kinds) or AccessError.
    Result GetMin(long* v);
    Result GetMin(double* v);
    Result GetMax(long* v);
    Result GetMax(double* v);
    Result GetInc(long* v);
    Result GetInc(double* v);

    // Executes a Command feature. Returns OK, AccessDenied (not a command) or AccessError.
    Result Execute();
    // Whether the command has finished; `result` (may be null) receives OK, AccessDenied
    // (not a command) or AccessError (true is returned in both failure cases).
    bool IsExecuteDone(Result* result);

    // Entries of an Enumeration feature (0 for other kinds).
    int GetNumEnumEntries() const;
    // The entry at `index`, or the entry placeholder; never null.
    EnumEntry* GetEnumEntry(int index) const;
    // The entry of that symbolic name (case-sensitive), or the entry placeholder.
    EnumEntry* GetEnumEntry(const char* name) const;
    // The first entry with that value, or the entry placeholder.
    EnumEntry* GetEnumEntryByValue(long value) const;

    // The library's own view of the feature; of no use outside the library.
    FeatureImpl* GetImpl() const { return m_impl; }

private:
    FeatureImpl* m_impl;
};

} // namespace ZemCam
