// The value part shared by Integer, Float, Boolean, Command, Enumeration, String and the
// converters: which source holds the value (pIndex selection), reading a source as an
// integer or a float, and writing an integer to it.
#include "Engine.h"

#include <GCBase/Exception.h>

namespace GenApi_3_2 {
namespace detail {

Source& Engine::selectedSource(Id id, bool ignoreCache) {
    ValueRecord& v = m_s.valueOf(node(id));
    if (v.pIndex == kNone) {
        return v.value;
    }
    std::int64_t index = getInt(v.pIndex, ignoreCache);
    for (IndexedSource& is : v.indexed) {
        if (is.index == index) {
            return is.value;
        }
    }
    if (!v.valueDefault.present()) {
        GCTHROW(RuntimeException, "Node '%s': no value for index %lld and no default",
                name(id).c_str(), static_cast<long long>(index));
    }
    return v.valueDefault;
}

std::int64_t Engine::sourceInt(const Source& s, bool ignoreCache) {
    if (s.type == Source::Type::Literal) {
        return s.literalInt();
    }
    if (s.type == Source::Type::Ref) {
        return getInt(s.ref, ignoreCache);
    }
    GCTHROW(RuntimeException, "a value is missing in the description");
}

double Engine::sourceFloat(const Source& s, bool ignoreCache) {
    if (s.type == Source::Type::Literal) {
        return s.literalFloat();
    }
    if (s.type == Source::Type::Ref) {
        return getFloat(s.ref, ignoreCache);
    }
    GCTHROW(RuntimeException, "a value is missing in the description");
}

// A literal is the node map's own value: writing it changes what its clients read.
void Engine::writeSourceInt(Id owner, Source& s, std::int64_t v, bool verify) {
    if (s.type == Source::Type::Ref) {
        setInt(s.ref, v, verify);
    } else if (s.type == Source::Type::Literal) {
        s.setInt(v);
        forgetMemo();
        invalidateClients(owner);
    } else {
        GCTHROW(RuntimeException, "Node '%s' has no value to write", name(owner).c_str());
    }
}

} // namespace detail
} // namespace GenApi_3_2
