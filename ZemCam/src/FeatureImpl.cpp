// Feature operations over GenApi: conversions between the value kinds, limits, commands
// and enumeration entries, each under the owning device's lock, with GenApi's and the
// port's exceptions turned into results.
#include "FeatureImpl.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "DeviceImpl.h"
#include "EnumEntryImpl.h"
#include "log.h"

namespace ZemCam {

namespace {

// Truncation toward zero; values a long cannot hold end at its limits, NaN at 0.
long TruncateToLong(double d) {
    // NaN fails every comparison below, so it must be caught first; otherwise it would reach the
    // cast, which is undefined for it.
    if (std::isnan(d)) {
        return 0;
    }
    // 2^63 is exact as a double, while the largest 64-bit value rounds up to it, hence >= above
    // and < below. So 1e19 gives the maximum, and -3.9 gives -3.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (d >= kTwoTo63) {
        return std::numeric_limits<long>::max();
    }
    if (d < -kTwoTo63) {
        return std::numeric_limits<long>::min();
    }
    return static_cast<long>(d);
}

// Only these three levels count as shown; any other, such as Invisible, hides the feature.
bool IsShown(GenApi::EVisibility visibility) {
    return visibility == GenApi::Beginner || visibility == GenApi::Expert ||
           visibility == GenApi::Guru;
}

} // namespace

// m_value is taken for every kind, so text reads and writes work for any value node; a null node
// leaves every pointer null.
FeatureImpl::FeatureImpl(Device* owner, int index, NodeType type, GenApi::INode* node)
    : m_owner(owner), m_index(index), m_type(type), m_node(node),
      m_value(dynamic_cast<GenApi::IValue*>(node)) {
    // When the dynamic_cast fails, that pointer stays null and calls of that kind give
    // AccessDenied.
    switch (type) {
    case NodeType::Integer:
        m_integer = dynamic_cast<GenApi::IInteger*>(node);
        break;
    case NodeType::Enumeration:
        m_enumeration = dynamic_cast<GenApi::IEnumeration*>(node);
        break;
    case NodeType::Float:
        m_float = dynamic_cast<GenApi::IFloat*>(node);
        break;
    case NodeType::Boolean:
        m_boolean = dynamic_cast<GenApi::IBoolean*>(node);
        break;
    case NodeType::String:
        m_string = dynamic_cast<GenApi::IString*>(node);
        break;
    case NodeType::Command:
        m_command = dynamic_cast<GenApi::ICommand*>(node);
        break;
    default:
        break;
    }
    // Names that cannot be read stay empty.
    try {
        if (node) {
            m_name = node->GetName(false).c_str();
            m_displayName = node->GetDisplayName().c_str();
        }
    } catch (const std::exception& e) {
        ZEM_LOG(Debug, "Feature #" << m_index << " names unreadable -- " << e.what());
    }
    // The entry list is built once here; later changes to the node's entries are seen only after
    // another ScanEnumEntries.
    if (type == NodeType::Enumeration) {
        ScanEnumEntries(owner);
    }
}

FeatureImpl::~FeatureImpl() {
    ReleaseEnumEntries();
}

void FeatureImpl::ScanEnumEntries(Device* owner) {
    ReleaseEnumEntries();
    if (!m_enumeration) {
        return;
    }
    try {
        GenApi::NodeList_t entries;
        m_enumeration->GetEntries(entries);
        for (GenApi::INode* node : entries) {
            // Stops at the largest int so the count, which is also the next index, cannot
            // overflow.
            if (m_numEnumEntries == std::numeric_limits<int>::max()) {
                break;
            }
            // Skipped nodes take no number, so indices stay dense: entry A, a non-entry node, then
            // entry B become 0 and 1.
            if (node->GetPrincipalInterfaceType() != GenApi::intfIEnumEntry ||
                !dynamic_cast<GenApi::IEnumEntry*>(node)) {
                continue;
            }
            m_enumEntries.push_back(
                std::make_unique<EnumEntry>(new EnumEntryImpl(owner, m_numEnumEntries, node)));
            ++m_numEnumEntries;
        }
    } catch (const GenICam::GenericException& e) {
        // The entries made so far stay.
        ZEM_LOG(Warning, e.GetDescription());
    }
}

void FeatureImpl::ReleaseEnumEntries() {
    // Destroys the owned EnumEntry objects, so pointers GetEnumEntry handed out to them must not
    // be used afterwards.
    m_enumEntries.clear();
    m_numEnumEntries = 0;
}

template <typename Access>
Result FeatureImpl::Locked(Access&& access) const {
    // The device's mutex is held through the whole of `access`, so GenApi calls on one device do
    // not run at once through its features.
    ZEM_LOCK(m_owner->GetImpl()->Mutex());
    // Writes made before a throw stay, so callers preset outputs; exceptions not derived from
    // std::exception are not caught.
    try {
        access();
        return OK;
    } catch (const std::exception& e) {
        ZEM_LOG(Debug, "Feature " << m_name << " access fail -- " << e.what());
        return AccessError;
    }
}

AccessMode FeatureImpl::GetAccessMode() {
    if (!m_owner || !m_node) {
        return NI;
    }
    AccessMode mode = NI;
    // The result is dropped: a failed read leaves the mode at NI.
    Locked([&] { mode = static_cast<AccessMode>(m_node->GetAccessMode()); });
    return mode;
}

bool FeatureImpl::IsVisible() {
    if (!m_owner || !m_node) {
        return false;
    }
    bool visible = false;
    Locked([&] {
        // Visible only when the access mode is available (readable, writable or both) and the
        // level is one IsShown accepts.
        visible = GenApi::IsAvailable(m_node->GetAccessMode()) && IsShown(m_node->GetVisibility());
    });
    return visible;
}

Result FeatureImpl::GetValue(const char** text) {
    if (!text) {
        return InvalidArgs;
    }
    if (!m_owner || !m_value) {
        return AccessDenied;
    }
    *text = "";
    // A failed read hands back "". The pointer refers to m_stringValue and stays usable until the
    // next text read or until the feature is destroyed.
    return Locked([&] {
        const GenApi::gcstring value = m_value->ToString(false, false);
        m_stringValue.assign(value.c_str(), value.size());
        *text = m_stringValue.c_str();
    });
}

Result FeatureImpl::GetValue(long* v) {
    if (!v) {
        return InvalidArgs;
    }
    *v = 0;
    if (!m_owner) {
        return AccessDenied;
    }
    // An enumeration gives its entry's integer, a float is truncated (2.7 gives 2, -2.7 gives -2),
    // a boolean gives 1 or 0; commands and unknown kinds give AccessDenied.
    switch (m_type) {
    case NodeType::Integer:
        if (!m_integer) {
            return AccessDenied;
        }
        return Locked([&] { *v = m_integer->GetValue(false, false); });
    case NodeType::Enumeration:
        if (!m_enumeration) {
            return AccessDenied;
        }
        return Locked([&] { *v = m_enumeration->GetIntValue(false, false); });
    case NodeType::Float:
        if (!m_float) {
            return AccessDenied;
        }
        return Locked([&] { *v = TruncateToLong(m_float->GetValue(false, false)); });
    case NodeType::Boolean:
        if (!m_boolean) {
            return AccessDenied;
        }
        return Locked([&] { *v = m_boolean->GetValue(false, false) ? 1 : 0; });
    case NodeType::String:
        // Goes through m_value rather than m_string, so only the IValue view of the node is
        // needed.
        if (!m_value) {
            return AccessDenied;
        }
        // Text that is not a number reads as 0 (or its leading digits).
        return Locked([&] {
            const GenApi::gcstring text = m_value->ToString(false, false);
            *v = std::strtoll(text.c_str(), nullptr, 10);
        });
    default:
        return AccessDenied;
    }
}

Result FeatureImpl::GetValue(double* v) {
    if (!v) {
        return InvalidArgs;
    }
    *v = 0.0;
    if (!m_owner) {
        return AccessDenied;
    }
    // Same kinds as the long overload, without truncation; text goes through strtod, so "1.5e3"
    // gives 1500 and non-numeric text 0.
    switch (m_type) {
    case NodeType::Integer:
        if (!m_integer) {
            return AccessDenied;
        }
        return Locked([&] { *v = static_cast<double>(m_integer->GetValue(false, false)); });
    case NodeType::Enumeration:
        if (!m_enumeration) {
            return AccessDenied;
        }
        return Locked([&] { *v = static_cast<double>(m_enumeration->GetIntValue(false, false)); });
    case NodeType::Float:
        if (!m_float) {
            return AccessDenied;
        }
        return Locked([&] { *v = m_float->GetValue(false, false); });
    case NodeType::Boolean:
        if (!m_boolean) {
            return AccessDenied;
        }
        return Locked([&] { *v = m_boolean->GetValue(false, false) ? 1.0 : 0.0; });
    case NodeType::String:
        if (!m_value) {
            return AccessDenied;
        }
        return Locked([&] {
            const GenApi::gcstring text = m_value->ToString(false, false);
            *v = std::strtod(text.c_str(), nullptr);
        });
    default:
        return AccessDenied;
    }
}

Result FeatureImpl::SetValue(long v) {
    if (!m_owner) {
        return AccessDenied;
    }
    switch (m_type) {
    case NodeType::Integer:
        if (!m_integer) {
            return AccessDenied;
        }
        // The true argument asks GenApi to verify the write, so an out-of-range value or an
        // unwritable node throws and becomes AccessError.
        return Locked([&] { m_integer->SetValue(v, true); });
    case NodeType::Enumeration:
        if (!m_enumeration) {
            return AccessDenied;
        }
        return Locked([&] { m_enumeration->SetIntValue(v, true); });
    case NodeType::Float:
        return SetValue(static_cast<double>(v));
    case NodeType::Boolean:
        if (!m_boolean) {
            return AccessDenied;
        }
        return Locked([&] { m_boolean->SetValue(v != 0, true); });
    case NodeType::String:
        if (!m_string) {
            return AccessDenied;
        }
        return Locked([&] { m_string->SetValue(std::to_string(v).c_str(), true); });
    default:
        return AccessDenied;
    }
}

Result FeatureImpl::SetValue(double v) {
    if (!m_owner) {
        return AccessDenied;
    }
    switch (m_type) {
    case NodeType::Integer:
    case NodeType::Enumeration:
    case NodeType::Boolean:
        // These kinds truncate toward zero and reuse the long overload: 2.9 writes 2 to an
        // integer, and 0.5 becomes 0, so false for a boolean.
        return SetValue(TruncateToLong(v));
    case NodeType::Float:
        if (!m_float) {
            return AccessDenied;
        }
        return Locked([&] { m_float->SetValue(v, true); });
    case NodeType::String: {
        if (!m_string) {
            return AccessDenied;
        }
        // Formatted outside the lock with the stream's default six significant digits: 3.14159265
        // becomes "3.14159" and 1e20 becomes "1e+20".
        std::ostringstream text;
        text << v;
        return Locked([&] { m_string->SetValue(text.str().c_str(), true); });
    }
    default:
        return AccessDenied;
    }
}

Result FeatureImpl::SetValue(const char* text) {
    if (!text) {
        return InvalidArgs;
    }
    if (!m_owner || !m_value) {
        return AccessDenied;
    }
    return Locked([&] { m_value->FromString(text, true); });
}

Result FeatureImpl::GetLimit(Limit which, long* v) {
    if (!v) {
        return InvalidArgs;
    }
    *v = 0;
    if (!m_owner) {
        return AccessDenied;
    }
    // Enumeration, string and command kinds have no limits. A float's limit is truncated, so a
    // maximum of 1e30 gives the largest long.
    switch (m_type) {
    case NodeType::Integer:
        if (!m_integer) {
            return AccessDenied;
        }
        return Locked([&] {
            *v = which == Limit::Min   ? m_integer->GetMin()
                 : which == Limit::Max ? m_integer->GetMax()
                                       : m_integer->GetInc();
        });
    case NodeType::Float: {
        double limit = 0.0;
        const Result result = GetLimit(which, &limit);
        *v = TruncateToLong(limit);
        return result;
    }
    // Booleans have fixed limits and never ask the node: minimum 0, and 1 for both maximum and
    // increment.
    case NodeType::Boolean:
        *v = which == Limit::Min ? 0 : 1;
        return OK;
    default:
        return AccessDenied;
    }
}

Result FeatureImpl::GetLimit(Limit which, double* v) {
    if (!v) {
        return InvalidArgs;
    }
    *v = 0.0;
    if (!m_owner) {
        return AccessDenied;
    }
    switch (m_type) {
    case NodeType::Integer: {
        long limit = 0;
        const Result result = GetLimit(which, &limit);
        *v = static_cast<double>(limit);
        return result;
    }
    case NodeType::Float:
        if (!m_float) {
            return AccessDenied;
        }
        return Locked([&] {
            *v = which == Limit::Min   ? m_float->GetMin()
                 : which == Limit::Max ? m_float->GetMax()
                                       : m_float->GetInc();
        });
    case NodeType::Boolean:
        *v = which == Limit::Min ? 0.0 : 1.0;
        return OK;
    default:
        return AccessDenied;
    }
}

Result FeatureImpl::Execute() {
    if (!m_owner || m_type != NodeType::Command || !m_command) {
        return AccessDenied;
    }
    return Locked([&] { m_command->Execute(true); });
}

bool FeatureImpl::IsExecuteDone(Result* result) {
    Result outcome = AccessDenied;
    // Starts as done, so a caller polling until done stops at once when the feature is not a
    // usable command.
    bool done = true;
    if (m_owner && m_type == NodeType::Command && m_command) {
        outcome = Locked([&] { done = m_command->IsDone(true); });
        // A failed IsDone also counts as done, with the failure in *result, so a polling loop ends
        // rather than spinning.
        if (outcome != OK) {
            done = true;
        }
    }
    if (result) {
        *result = outcome;
    }
    return done;
}

EnumEntry* FeatureImpl::GetEnumEntry(int index) const {
    // Bounds come from the count, with no lock taken; an index out of range gives the shared empty
    // entry, never null.
    if (index < 0 || index >= m_numEnumEntries) {
        return &g_emptyEnumEntry;
    }
    return m_enumEntries[static_cast<size_t>(index)].get();
}

EnumEntry* FeatureImpl::GetEnumEntry(const char* name) const {
    if (!name || !m_owner) {
        return &g_emptyEnumEntry;
    }
    ZEM_LOCK(m_owner->GetImpl()->Mutex());
    // Tested only once the lock is held; names match exactly and case-sensitively, and the first
    // match in entry order wins.
    if (name[0] == '\0') {
        return &g_emptyEnumEntry;
    }
    for (const auto& entry : m_enumEntries) {
        if (std::strcmp(entry->GetName(), name) == 0) {
            return entry.get();
        }
    }
    return &g_emptyEnumEntry;
}

EnumEntry* FeatureImpl::GetEnumEntryByValue(long value) const {
    if (!m_owner) {
        return &g_emptyEnumEntry;
    }
    ZEM_LOCK(m_owner->GetImpl()->Mutex());
    for (const auto& entry : m_enumEntries) {
        long entryValue = 0;
        // Scanned in index order; an entry whose value cannot be read is skipped, and the first
        // equal value wins.
        if (entry->GetValue(&entryValue) == OK && entryValue == value) {
            return entry.get();
        }
    }
    return &g_emptyEnumEntry;
}

} // namespace ZemCam
