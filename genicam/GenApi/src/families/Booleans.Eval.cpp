// Booleans: true and false are the OnValue and OffValue of the value they read; any other
// value is an error. Other kinds read as booleans through their integer value.
#include "Engine.h"

#include <GCBase/Exception.h>

namespace GenApi_3_2 {
namespace detail {

bool Engine::getBool(Id id, bool ignoreCache) {
    const Node& n = node(id);
    if (n.kind != Kind::Boolean) {
        return getInt(id, ignoreCache) != 0;
    }
    const BooleanRecord& b = m_s.booleanOf(n);
    std::int64_t raw = sourceInt(m_s.valueOf(n).value, ignoreCache);
    if (raw == b.onValue) {
        return true;
    }
    if (raw == b.offValue) {
        return false;
    }
    GCTHROW(RuntimeException, "Boolean '%s': value %lld is neither OnValue %lld nor OffValue %lld",
            name(id).c_str(), static_cast<long long>(raw), static_cast<long long>(b.onValue),
            static_cast<long long>(b.offValue));
}

void Engine::setBool(Id id, bool v, bool verify) {
    const Node& n = node(id);
    if (n.kind != Kind::Boolean) {
        setInt(id, v ? 1 : 0, verify);
        return;
    }
    const BooleanRecord& b = m_s.booleanOf(n);
    writeSourceInt(id, m_s.valueOf(n).value, v ? b.onValue : b.offValue, verify);
}

} // namespace detail
} // namespace GenApi_3_2
