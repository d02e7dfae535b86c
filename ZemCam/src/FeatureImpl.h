// A feature's implementation: the GenApi node it wraps, seen through the typed interface
// its kind needs, and the entries of an enumeration.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GenApi/GenApi.h"
#include "ZemCam/Device.h"
#include "ZemCam/EnumEntry.h"
#include "ZemCam/Feature.h"
#include "ZemCam/Types.h"

namespace ZemCam {

// Returned by feature lookups that find nothing: no owner, index -1, type Unknown.
extern Feature g_emptyFeature;

class FeatureImpl {
public:
    // Wraps `node` (owned by the device's node map) as feature `index` of `owner`'s list;
    // builds the entry list of an enumeration. A null owner and node make the placeholder.
    FeatureImpl(Device* owner, int index, NodeType type, GenApi::INode* node);
    ~FeatureImpl();
    FeatureImpl(const FeatureImpl&) = delete;
    FeatureImpl& operator=(const FeatureImpl&) = delete;

    // Rebuilds the entry list from the enumeration's entry nodes, available or not.
    void ScanEnumEntries(Device* owner);
    void ReleaseEnumEntries();

    int GetIndex() const { return m_index; }
    NodeType GetType() const { return m_type; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetDisplayName() const { return m_displayName; }
    AccessMode GetAccessMode();
    bool IsVisible();

    // Behind the Feature operations of the same names.
    Result GetValue(const char** text);
    Result GetValue(long* v);
    Result GetValue(double* v);
    Result SetValue(long v);
    Result SetValue(double v);
    Result SetValue(const char* text);
    enum class Limit { Min, Max, Inc };
    Result GetLimit(Limit which, long* v);
    Result GetLimit(Limit which, double* v);
    Result Execute();
    bool IsExecuteDone(Result* result);

    int GetNumEnumEntries() const { return m_numEnumEntries; }
    EnumEntry* GetEnumEntry(int index) const;
    EnumEntry* GetEnumEntry(const char* name) const;
    EnumEntry* GetEnumEntryByValue(long value) const;

private:
    // Runs `access` (GenApi calls) under the owner's lock; an exception becomes
    // AccessError.
    template <typename Access>
    Result Locked(Access&& access) const;

    Device* m_owner;
    int m_index;
    NodeType m_type;
    GenApi::INode* m_node;
    // The node through the interface of its kind; only the one of m_type is set, and it
    // is null when the node lacks that interface.
    GenApi::IInteger* m_integer = nullptr;
    GenApi::IEnumeration* m_enumeration = nullptr;
    GenApi::IFloat* m_float = nullptr;
    GenApi::IBoolean* m_boolean = nullptr;
    GenApi::IString* m_string = nullptr;
    GenApi::ICommand* m_command = nullptr;
    GenApi::IValue* m_value = nullptr;
    std::string m_name;
    std::string m_displayName;
    std::vector<std::unique_ptr<EnumEntry>> m_enumEntries;
    int m_numEnumEntries = 0;
    // Holds the text of the last GetValue(const char**). Refilled in place, so that a
    // caller's pointer sees the next text as long as it fits the buffer.
    std::string m_stringValue;
};

} // namespace ZemCam
