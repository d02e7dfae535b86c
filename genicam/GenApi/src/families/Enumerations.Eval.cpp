// Enumerations: the current entry is the one whose value the enumeration holds (the later
// one when two share a value); setting checks that the entry exists and, with Verify, that
// it is available. A self-clearing entry's value is dropped from the cache once written.
#include "Engine.h"

#include <GCBase/Exception.h>

namespace GenApi_3_2 {
namespace detail {
namespace {

// The last entry with that value, or kNone.
Id entryWithValue(const Store& s, const std::vector<Id>& entries, std::int64_t v) {
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (s.entryOf(*it).value == v) {
            return *it;
        }
    }
    return kNone;
}

} // namespace

Id Engine::currentEntry(Id enumeration, bool ignoreCache) {
    const Node& n = node(enumeration);
    std::int64_t v = getInt(enumeration, ignoreCache);
    Id entry = entryWithValue(m_s, m_s.enumerationOf(n).entries, v);
    if (entry == kNone) {
        GCTHROW(RuntimeException, "Enumeration '%s': no EnumEntry has value %lld",
                name(enumeration).c_str(), static_cast<long long>(v));
    }
    return entry;
}

void Engine::setEntry(Id enumeration, std::int64_t v, bool verify) {
    const Node& n = node(enumeration);
    Id entry = entryWithValue(m_s, m_s.enumerationOf(n).entries, v);
    if (entry == kNone) {
        GCTHROW(InvalidArgumentException, "Enumeration '%s': %lld is not the value of an entry",
                name(enumeration).c_str(), static_cast<long long>(v));
    }
    if (verify && !IsAvailable(access(entry))) {
        GCTHROW(AccessException, "Enumeration '%s': entry '%s' is not available",
                name(enumeration).c_str(), m_s.str(m_s.entryOf(entry).symbolic).c_str());
    }
    writeSourceInt(enumeration, m_s.valueOf(n).value, v, verify);
    if (m_s.entryOf(entry).selfClearing) {
        forgetDown(enumeration);
    }
}

void Engine::enumerationFromText(Id id, const std::string& text, bool verify) {
    for (Id e : m_s.enumerationOf(node(id)).entries) {
        if (m_s.str(m_s.entryOf(e).symbolic) == text) {
            setEntry(id, m_s.entryOf(e).value, verify);
            return;
        }
    }
    invalidText(id, text);
}

} // namespace detail
} // namespace GenApi_3_2
